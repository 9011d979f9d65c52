# Turns the public headers into one line for each export, so that the sweep cannot miss one:
#
#     cmake -D HEADERS=include/qkcom -D OUTPUT=export_list.inc -P list_exports.cmake
#     Describe(GetDllVersion, "GetDllVersion", "char** version", {24}),
#
# The numbers are the room that the export's comment promises for its texts, or else the comment of its
# section or file. There are none for a room that depends on the arguments.
cmake_minimum_required(VERSION 3.25)

function(read_room comment room)
    string(REGEX REPLACE "\n \\* +" " " comment "${comment}")
    if(NOT comment MATCHES "[Rr]oom(:| for| +[0-9])[^.)]*")
        return()
    endif()
    set(sentence "${CMAKE_MATCH_0}")
    set(numbers "")
    if(NOT sentence MATCHES "count|bytes an? |longest")
        string(REGEX MATCHALL "[0-9]+" numbers "${sentence}")
    endif()
    if(sentence MATCHES "any real")  # and a larger figure for any reply at all
        list(POP_FRONT numbers)
    endif()
    list(JOIN numbers ", " numbers)
    set(${room} "${numbers}" PARENT_SCOPE)
endfunction()

string(ASCII 3 comment_end)
file(GLOB_RECURSE headers ${HEADERS}/*.h)
set(lines "")
foreach(header IN LISTS headers)
    file(READ ${header} text)
    string(REGEX REPLACE "[][;]" " " text "${text}")  # these would cut a CMake list
    string(REPLACE "*/" "${comment_end}" text "${text}")
    string(REGEX MATCHALL "/\\*[^${comment_end}]*|\nQKCOM_API [^)]*" items "${text}")

    list(POP_FRONT items file_comment)
    set(section_room "")
    read_room("${file_comment}" section_room)
    set(room "${section_room}")
    foreach(item IN LISTS items)
        if(item MATCHES "^\nQKCOM_API [^(]* ([A-Za-z0-9_]+)\\((.*)")
            set(name ${CMAKE_MATCH_1})
            string(REGEX REPLACE "\n *" " " parameters "${CMAKE_MATCH_2}")
            string(APPEND lines "Describe(${name}, \"${name}\", \"${parameters}\", {${room}}),\n")
        elseif(item MATCHES "^/\\*")
            if(item MATCHES "^/\\* ---")
                read_room("${item}" section_room)
            endif()
            set(room "${section_room}")
            read_room("${item}" room)
        else()
            message(FATAL_ERROR "${header}: cannot read ${item}")
        endif()
    endforeach()
endforeach()
file(WRITE ${OUTPUT} "${lines}")
