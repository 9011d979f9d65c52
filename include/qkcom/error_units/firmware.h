/* The firmware of the error units. `index` is a meter position; the upgrade takes a negative one for the
 * common board. */
#ifndef QKCOM_FIRMWARE_H
#define QKCOM_FIRMWARE_H

#include "../types.h"

/* The version, such as "BV1.2", and the unit's description; both empty on failure. Index 0 is the common
 * board. `port` counts by its low byte. Room: 256 bytes each. */
QKCOM_API qk_bool ReadErrUnitVersion(char** version, char** info, int32_t index, int32_t port);

/* Puts a unit, or all for index 0, into upgrade mode and hands it a parameter of 0 to FFFFFFFFh, with `pause`
 * seconds after either step. False, with nothing sent, for another parameter or an index above 190. */
QKCOM_API qk_bool ErrUnitUpgradeConnect(int32_t index, int32_t port, int64_t parameter, double pause,
                                        uint8_t unused);

/* Sends an image file of 1 to 261120 bytes in blocks of 1024. A single unit acknowledges each block with a
 * frame from 01h to 17h, and the first that it refuses or leaves unanswered ends the transfer with false.
 * Index 0 sends to all, unconfirmed, with `block_delay` seconds after each block.
 *
 * A transfer that you stopped is true as well: only a stage of 100 says that the image was sent whole. */
QKCOM_API qk_bool ErrUnitUpgrade(int32_t index, int32_t port, const char* file_name, double block_delay);

/* The progress of the running or last transfer in percent. One to all stays at 0.1 until it is done. May be
 * called from any thread. */
QKCOM_API double GetErrUnitUpgradeStage(void);

/* Stops the transfer before its next block. Always true. May be called from any thread. */
QKCOM_API qk_bool ErrUnitUpgradeStop(void);

#endif
