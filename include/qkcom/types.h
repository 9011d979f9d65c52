/* The types and macros that every QKCOM header uses. */
#ifndef QKCOM_TYPES_H
#define QKCOM_TYPES_H

#include <stdint.h>

#if !defined(_WIN32)
#define QKCOM_VISIBLE __attribute__((visibility("default")))
#elif defined(QKCOM_BUILDING)
#define QKCOM_VISIBLE __declspec(dllexport)
#else
#define QKCOM_VISIBLE __declspec(dllimport)
#endif

#ifdef __cplusplus
#define QKCOM_API extern "C" QKCOM_VISIBLE
#else
#define QKCOM_API QKCOM_VISIBLE
#endif

/* One byte: 0 is false, anything else true. */
typedef uint8_t qk_bool;

/* An open serial port: a Windows HANDLE, or a file descriptor on Linux. 0 stands for no port. */
typedef int64_t qk_handle;

#endif
