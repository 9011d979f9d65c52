/* Frames of your own making. Everything is given and handed back as hex text, two digits a byte; a text with
 * other characters, or with half a byte, is false and sends nothing. Times are in seconds.
 */
#ifndef QKCOM_CUSTOM_FRAMES_H
#define QKCOM_CUSTOM_FRAMES_H

#include "../types.h"

/* A command to a position from 0 to 189 on the error-unit bus, completed with preamble, length and checksum,
 * in up to three tries. A reply counts when its length byte, its checksum and its closing 17h are right. True
 * when the unit acknowledges it. To all (position 190 or 255), and with the
 * command "FF", the frame is sent three times and no answer is awaited. */
QKCOM_API qk_bool ErrorMeterCustomComm(int32_t position, const char* command, const char* data, int32_t port);

/* The same with your preamble and kind byte (`head`). True for any reply that counts; `payload` gets
 * what stands between its length byte and its checksum, or is empty without one. Room: 512 bytes. */
QKCOM_API qk_bool ErrorMeterCustomComm_BackData(char** payload, int32_t position, const char* preamble,
                                                const char* head, const char* command, const char* data,
                                                int32_t port);

/* A whole frame, which may hold blanks, once on the error-unit bus. `reply` gets what comes within `timeout`,
 * up to a whole frame or a gap of 0.3 s. True when anything came, or none was wanted. Room: 8193 bytes. */
QKCOM_API qk_bool CustomCmdComm(char** reply, const char* frame, double timeout, qk_bool no_reply,
                                int32_t port);

/* A board command on any port, which gets the error units' settings. `reply` gets the answer from its kind
 * byte on; on failure a text that ends in "RECV_BAD", or an empty one when nothing was sent. HexComm has
 * three tries, and sends to address FFh twice and is true. HexComm2 has one, and sends to FFh once and is
 * false. Room: 8202 bytes. */
QKCOM_API qk_bool HexComm(uint8_t port, uint8_t kind, uint8_t address, uint8_t command, const char* preamble,
                          const char* data, char** reply);
QKCOM_API qk_bool HexComm2(uint8_t port, uint8_t kind, uint8_t address, uint8_t command, const char* preamble,
                           const char* data, char** reply);

/* A whole frame on any port, with settings such as "2400,E,8,1"; without a comma they are "9600,N,8,1". Here
 * a last half byte is dropped. False, with `reply` left alone, after `timeout` of silence. Room: 8193 bytes.
 *
 * `receive_mode` says when the reply is whole: 0 ends in 17h, 1 ends in 00h 00h, 2 Modbus, 3 the source's
 * envelope, 4 bluetooth module, 5 board, 6 A3h 01h frame, 7 firmware reply, 8 DL/T 645, 13 A4h 01h frame,
 * 101 ends in CR, 102 ends in ";", 103 RD-31 and RX-30. */
QKCOM_API qk_bool CustHexComm(const char* frame, const char* settings, char** reply, int32_t receive_mode,
                              int32_t port, double timeout);

#endif
