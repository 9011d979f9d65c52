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
 */
#ifndef QKCOM_H
#define QKCOM_H

#include "qkcom/bluetooth.h"
#include "qkcom/clock_tests.h"
#include "qkcom/creep_tests.h"
#include "qkcom/custom_frames.h"
#include "qkcom/demand.h"
#include "qkcom/dips.h"
#include "qkcom/error_orders.h"
#include "qkcom/error_tests.h"
#include "qkcom/error_units.h"
#include "qkcom/firmware.h"
#include "qkcom/harmonics.h"
#include "qkcom/ir46_boards.h"
#include "qkcom/meter_access.h"
#include "qkcom/meter_commands.h"
#include "qkcom/meter_harmonics.h"
#include "qkcom/meter_lines.h"
#include "qkcom/meter_ranges.h"
#include "qkcom/modbus_peripherals.h"
#include "qkcom/options.h"
#include "qkcom/output.h"
#include "qkcom/port_name_source.h"
#include "qkcom/ports.h"
#include "qkcom/power_consumption.h"
#include "qkcom/qk6436p.h"
#include "qkcom/source_settings.h"
#include "qkcom/std_meter.h"
#include "qkcom/switch_boards.h"
#include "qkcom/terminal_boards.h"
#include "qkcom/test_module.h"

#endif
