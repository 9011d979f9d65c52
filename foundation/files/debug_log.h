// The debug log in the folder DebugLog. A line of the threaded log reads
//
//     14:03:22.517__OpenCommPort:portnum,PortSetting:3|9600,N,8,1
//
// Any thread may log, and logging never fails towards its caller.
#pragma once

#include <string_view>

namespace qkcom {

// 1: calls and commands; 2: every frame; 3: timing and lengths; 4: frame splitting.
bool LogsLevel(int level);

void DebugLog(std::string_view tag, std::string_view text) noexcept;

inline void DebugLogAt(int level, std::string_view tag, std::string_view text) {
    if (LogsLevel(level)) DebugLog(tag, text);
}

// A line in a file of the caller's own: `file_tag` ends its name.
void WriteDebugIniLog(std::string_view file_tag, std::string_view tag, std::string_view text) noexcept;

void StopLogThread();

}  // namespace qkcom
