/* QKCOM drives the instruments of an electricity-meter test bench over serial ports.
 *
 * These rules hold for every function; the headers of the single areas do not repeat them.
 *
 * Ports     `port` is a COM number. A port is opened on first use and stays open until Dll_Port_Close or
 *           until the library is unloaded. A function whose port does not open fails and sends nothing.
 * Results   A qk_bool is one byte: the library returns 1 or 0 and takes any byte but 0 as true. No exception
 *           leaves the library. A null pointer makes a function fail; a null input text is an empty text.
 * Texts     Texts are NUL-terminated and pass byte for byte. A `char **` is the address of your own pointer
 *           to your own buffer: the library copies the text and its NUL there and leaves the pointer alone.
 *           It cannot know the buffer's size, so each function says how much room it needs. Numbers in
 *           texts always have "." as decimal separator.
 * Threads   Call the library from one thread. Only functions that say so may be called from another.
 * Waiting   Whenever the library waits, it dispatches the window messages of the calling thread. Your
 *           handlers therefore run inside the waiting call and may call the library again, to stop an output
 *           for instance. A nested call on the same port can cost the interrupted call one of its tries.
 *           A device's time to answer counts from the moment its request has crossed the line at the
 *           line's rate, so a long request at a low rate lengthens the wait by the time it takes.
 */
#ifndef QKCOM_H
#define QKCOM_H

#include "qkcom/boards/ir46_boards.h"
#include "qkcom/boards/power_consumption.h"
#include "qkcom/boards/switch_boards.h"
#include "qkcom/boards/terminal_boards.h"
#include "qkcom/boards/test_module.h"
#include "qkcom/error_units/clock_tests.h"
#include "qkcom/error_units/creep_tests.h"
#include "qkcom/error_units/custom_frames.h"
#include "qkcom/error_units/error_orders.h"
#include "qkcom/error_units/error_tests.h"
#include "qkcom/error_units/error_units.h"
#include "qkcom/error_units/firmware.h"
#include "qkcom/options.h"
#include "qkcom/peripherals/bluetooth.h"
#include "qkcom/peripherals/meter_lines.h"
#include "qkcom/peripherals/modbus_peripherals.h"
#include "qkcom/peripherals/qk6436p.h"
#include "qkcom/ports.h"
#include "qkcom/source/dips.h"
#include "qkcom/source/harmonics.h"
#include "qkcom/source/output.h"
#include "qkcom/source/port_name_source.h"
#include "qkcom/source/source_settings.h"
#include "qkcom/stdmeter/demand.h"
#include "qkcom/stdmeter/meter_access.h"
#include "qkcom/stdmeter/meter_commands.h"
#include "qkcom/stdmeter/meter_harmonics.h"
#include "qkcom/stdmeter/meter_ranges.h"
#include "qkcom/stdmeter/std_meter.h"

#endif
