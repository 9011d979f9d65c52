/* Serial ports: their settings, handles that the host opened itself, and finding the instruments.
 *
 * A settings text is "baud,parity,data bits,stop bits", such as "9600,N,8,1", which all three device classes
 * have at load. Parity is N, O, E, M or S (anything else: even), stop bits are 1, 1.5 or 2.
 */
#ifndef QKCOM_PORTS_H
#define QKCOM_PORTS_H

#include "types.h"

/* Closes every port of the library, those handed in by the host too. The next call reopens what it needs. */
QKCOM_API void Dll_Port_Close(void);

/* The settings of the device classes: "source=9600,N,8,1;stdmeter=57600,n,8,1;errunit=9600,N,8,1;".
 * A class that is left out has no settings afterwards and cannot open a new port. Always true. */
QKCOM_API qk_bool ConfigDevicePortInfo(const char* info);

/* The handle of the source's port; 0 without one. */
QKCOM_API int32_t GetComHandle(void);

/* Makes a port that the host opened the source's port. The library closes it like its own; the handle it
 * replaces fares as with SetSourceComInfo. */
QKCOM_API void SetComHandle(qk_handle handle);

/* Makes a port that the host opened, with its settings and COM number, the port of the source, of the main
 * standard meter or of the error-unit bus. The library closes it like its own. The port it replaces is closed
 * when the library had opened it and no other device uses it; one that you had handed in stays open, and
 * yours. A device that has no port of its own and shares this one, as a meter read on the source's line
 * does, moves with it. False when `settings` holds no comma or all 100 ports are in use. */
QKCOM_API qk_bool SetSourceComInfo(qk_handle handle, const char* settings, int32_t port);
QKCOM_API qk_bool SetStdMeterComInfo(qk_handle handle, const char* settings, int32_t port);
QKCOM_API qk_bool SetErrUnitComInfo(qk_handle handle, const char* settings, int32_t port);

/* COM number, handle and settings of those three ports. Without such a port: 0, 0, "9600,N,8,1" and false.
 * Room: 32 bytes, or the longest settings text you gave the library. */
QKCOM_API qk_bool GetSourceComInfo(int32_t* port, int32_t* handle, char** settings);
QKCOM_API qk_bool GetStdmeterComInfo(int32_t* port, int32_t* handle, char** settings);
QKCOM_API qk_bool GetErrUnitComInfo(int32_t* port, int32_t* handle, char** settings);

/* Probes all COM ports of the machine at once, which takes about four seconds when one of them is silent.
 * `found` gets "port,portno=3,porttype=0;" for each source and "port,portno=5,porttype=2;" for each
 * error-unit bus (room: 28 bytes a port, and 1); `other` gets an empty text. The ports stay open. True also
 * when nothing answered. */
QKCOM_API qk_bool DetectDeviceInfo(char** found, char** other);

/* Asks the source for its generation and, when it demands the encrypted envelope, for a session key. The
 * library does this by itself before it first talks to the source. False when the source does not answer or
 * the key exchange fails, as it does without the setting EnvelopeDefaultKey. `reserved` is ignored. */
QKCOM_API qk_bool EnterEncryptMode(int64_t reserved, uint8_t port);

/* Reads `count` holding registers of a Modbus slave on an open port. `hex` gets four hex digits a register
 * (room: 4 * count + 1 bytes), or an empty text on failure. */
QKCOM_API qk_bool Read_Reg(char** hex, qk_handle handle, int32_t slave, int32_t first_register,
                           int32_t count);

#endif
