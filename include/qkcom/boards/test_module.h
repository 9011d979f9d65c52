/* The test module for terminals and concentrators at each meter position. The rules at the top of
 * switch_boards.h hold here too; a `channel` is always a digit and a `value` a byte.
 */
#ifndef QKCOM_TEST_MODULE_H
#define QKCOM_TEST_MODULE_H

#include "../types.h"

/* --- The module itself --- */

/* The first seven characters of the software version, and "." with the next two. Room: 8 and 4 bytes. */
QKCOM_API qk_bool ReadModuleSoftwareVersion(char** version, char** revision, int32_t position, uint8_t port);

/* Gives the module that listens the address of `new_position`, at most 190. It is a broadcast: every module
 * on the line hears it. */
QKCOM_API qk_bool SetErrorCalculatorAddress(int32_t new_position, uint8_t port);

/* --- What the terminal is connected to --- */

/* The real communication module, outside or inside. */
QKCOM_API qk_bool ConnectRealModuleToTerminalOutside(int32_t position, int32_t channel, uint8_t port);
QKCOM_API qk_bool ConnectRealModuleToTerminalInside(int32_t position, int32_t channel, uint8_t port);

/* The virtual communication module. */
QKCOM_API qk_bool ConnectVirualModuleToTerminalOutside(int32_t position, int32_t channel, uint8_t port);
QKCOM_API qk_bool DisConnectVirualModuleToTerminalOutside(int32_t position, int32_t channel, uint8_t port);

/* The load resistance. */
QKCOM_API qk_bool ConnectResistanceToTerminalOutside(int32_t position, int32_t channel, uint8_t port);
QKCOM_API qk_bool DisConnectResistanceToTerminalOutside(int32_t position, int32_t channel, uint8_t port);

/* They ask about the real module's power channel and the resistance, but only tell whether it answered, so
 * they are false at the broadcast address. */
QKCOM_API qk_bool ReadRealModulePowerChannel(int32_t position, int32_t channel, uint8_t port);
QKCOM_API qk_bool ReadResistanceTerminalOutside(int32_t position, int32_t channel, uint8_t port);

/* Signal loss, backup channel and distance type: all digits. */
QKCOM_API qk_bool SetSignalLosserChannel(int32_t position, int32_t a, int32_t b, int32_t c, uint8_t port);
QKCOM_API qk_bool BackupChannelControl(int32_t position, int32_t a, int32_t b, uint8_t port);
QKCOM_API qk_bool ModuleDistanceTypeControl(int32_t position, int32_t kind, uint8_t port);

/* --- Power-loss and load-ability tests --- */

/* Start the real module's power-loss test, and the steady or the transient load-ability test. */
QKCOM_API qk_bool RealModulePowerlossStart(int32_t position, int32_t value, uint8_t port);
QKCOM_API qk_bool SteadyLoadAbilityStart(int32_t position, int32_t channel, int32_t value, uint8_t port);
QKCOM_API qk_bool TransientLoadAbilityStart(int32_t position, int32_t channel, int32_t value, uint8_t port);

/* The measured values, "1.000,3.000". False when the reply ends in half a value. Room: 875 bytes. */
QKCOM_API qk_bool RealModulePowerlossRead(char** values, int32_t position, int32_t channel, int32_t value,
                                          uint8_t port);
QKCOM_API qk_bool LoadAbilityVoltRead(char** values, int32_t position, int32_t channel, int32_t value,
                                      uint8_t port);

/* End the tests; position 0 for all. */
QKCOM_API qk_bool ExitTerminalPowertest(int32_t position, uint8_t port);
QKCOM_API qk_bool ExitTerminalLoadAbilityTest(int32_t position, uint8_t port);

/* The phase that the power-consumption board at A9h + `position` measures: a digit; position 0 for all. */
QKCOM_API qk_bool SetPowerMeasurePhase(int32_t position, int32_t phase, uint8_t port);

#endif
