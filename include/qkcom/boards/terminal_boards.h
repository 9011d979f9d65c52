/* The boards of a terminal test bench: the routing and supply of the terminal under test, the patrol of its
 * CT secondaries, and the 12-channel boards. The rules at the top of switch_boards.h hold here too.
 */
#ifndef QKCOM_TERMINAL_BOARDS_H
#define QKCOM_TERMINAL_BOARDS_H

#include "../types.h"

/* --- Supply and routing --- */

/* The terminal's meter power board at 40h: `a` is a byte, `b` a digit. */
QKCOM_API qk_bool SetTerminalMeterPower(int32_t a, int32_t b, uint8_t port);

/* The voltage type of that supply: a digit to the common board. */
QKCOM_API qk_bool SetTerminalMeterPowerVoltType(int32_t kind, uint8_t port);

/* The meter type that the terminal is connected to: a digit to the common board. */
QKCOM_API qk_bool TerminalMeterTypeTranfer2019(int32_t kind, uint8_t port);

/* The same for one position; 0 for all. The broadcast carries the byte 36h + `kind` instead of a digit. */
QKCOM_API qk_bool TerminalMeterTypeTranfer2022(int32_t position, int32_t kind, uint8_t port);

/* The RS-485 or CAN line that the terminal is connected to: a digit to the common board. */
QKCOM_API qk_bool Terminal485CanTransfer2019(int32_t line, uint8_t port);
QKCOM_API qk_bool Terminal485Transfer_Kelo(int32_t line, uint8_t port);

/* The same for one position; 0 for all. */
QKCOM_API qk_bool Terminal485CanTransfer2022(int32_t position, int32_t line, uint8_t port);

/* The branch types: a digit to the common board. */
QKCOM_API qk_bool SetBranchTypes(int32_t kind, uint8_t port);

/* --- The patrol of the CT secondaries --- */

/* The patrol circuit: a digit to the common board. */
QKCOM_API qk_bool PatrolCircuitTransfer(int32_t state, uint8_t port);

/* The state of a position's patrol circuit as characters, "0" for a byte 00h. Room: 251 bytes. */
QKCOM_API qk_bool ReadPatrolCircuitState(char** state, int32_t position, uint8_t port);

/* Loop, primary side, secondary side and CT ratio on a position's switch board: a digit each. */
QKCOM_API qk_bool SetFSUState(int32_t state, int32_t position, uint8_t port);
QKCOM_API qk_bool SetTerminalFirstSideState(int32_t state, int32_t position, uint8_t port);
QKCOM_API qk_bool SetTerminalSecondSideState(int32_t state, int32_t position, uint8_t port);
QKCOM_API qk_bool SetSecondSideTransRatio(int32_t ratio, int32_t position, uint8_t port);

/* The same four on a patrol box. Boxes are addressed like positions, 0 for all. For the loop
 * alone, a negative box is the common board. */
QKCOM_API qk_bool SetPatrolBoxLoopState(int32_t state, int32_t box, uint8_t port);
QKCOM_API qk_bool SetPatrolBoxSide1State(int32_t state, int32_t box, uint8_t port);
QKCOM_API qk_bool SetPatrolBoxSide2State(int32_t state, int32_t box, uint8_t port);
QKCOM_API qk_bool SetPatrolBoxCTRatio(int32_t ratio, int32_t box, uint8_t port);

/* --- The 12-channel boards --- */

/* The function switch or the voltage of a position, on boards that carry twelve each: a digit. Position 0
 * sets all channels of the boards that `count` positions need, and is true when every one of them answered
 * (also when there is none). False for a negative position and for boards beyond the bus's addresses. */
QKCOM_API qk_bool SetFSState_12chl(int32_t count, int32_t position, int32_t state, uint8_t port);
QKCOM_API qk_bool SetVoltState_12chl(int32_t count, int32_t position, int32_t state, uint8_t port);

/* The same on the new boards, which answer at each position's address: a digit; position 0 for all. */
QKCOM_API qk_bool SetFSState_12chl_new(int32_t position, int32_t state, uint8_t port);
QKCOM_API qk_bool SetVoltState_12chl_new(int32_t position, int32_t state, uint8_t port);

#endif
