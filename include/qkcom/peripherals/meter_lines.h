/* The lines to the meters under test: RS-485 ports that the host holds and sends its own frames on, and the
 * optical port.
 *
 * Frames travel as hex text, two digits a byte. A function that is given the handle 0 is false and touches
 * nothing.
 */
#ifndef QKCOM_METER_LINES_H
#define QKCOM_METER_LINES_H

#include "../types.h"

/* --- RS-485 --- */

/* Closes `*handle` unless it is 0, then opens the port with a settings text such as "2400,E,8,1" and stores
 * the new handle, 0 on failure. A port that the library has open for an instrument is refused. The handle is
 * yours: Dll_Port_Close leaves it open. */
QKCOM_API qk_bool Open485CommPort(qk_handle* handle, const char* settings, uint8_t port);

/* Closes `*handle` and sets it to 0. True also when it was 0 already. */
QKCOM_API qk_bool Close485CommPort(qk_handle* handle);

/* Changes the settings and discards pending input. If they are refused, the port is closed and `*handle`
 * set to 0. */
QKCOM_API qk_bool Set485CommPort(qk_handle* handle, const char* settings);

/* The pause after each byte that Send485Data and Read_SerialNumber write. 0, as at load, or less writes a
 * frame in one piece. */
QKCOM_API void Set485ByteDealy(int32_t milliseconds);

/* Discards pending input and sends up to 4096 bytes, and returns once they have crossed the line at its rate,
 * so that the silence of the receive that follows counts from the request's last character. False when `hex`
 * holds anything but hex digits, or the driver refuses the bytes. */
QKCOM_API qk_bool Send485Data(qk_handle handle, const char* hex);

/* Receives at least `digits` hex digits, and whatever came with them. False with the text "RECV_BAD" after
 * 0.5 s of silence or 4096 bytes in vain. Room: 8193 bytes. */
QKCOM_API qk_bool Recv485Data(qk_handle handle, char** hex, int32_t digits);

/* Receives a DL/T 645 frame from its 68h, six address bytes and 68h on, and whatever came with its end. The
 * frame counts with its length, checksum and 16h right. False with the text "RECV_BAD" after 1 s of silence
 * or 4096 bytes in vain, and for an abnormal reply (bits 7 and 6 of the control byte set). Room: 8193 bytes.
 */
QKCOM_API qk_bool Recv645Data(qk_handle handle, char** hex);

/* Recv645Data that hands back abnormal replies too. */
QKCOM_API qk_bool Recv645Data1(qk_handle handle, char** hex);

/* --- The optical port --- */

/* Signs on by IEC 62056-21 at "300,e,7,1" and hands back the meter's identification, without the maker's
 * letters and the baud-rate character. Room: 4096 bytes. The meter has 1.5 s from the last character of the
 * request to begin its answer, and 0.5 s between its characters. False, with the text untouched, after such
 * a silence and for a reply too short to hold an identification. `reserved` is ignored. */
QKCOM_API qk_bool Read_SerialNumber(char** identification, int64_t reserved, uint8_t port);

#endif
