/*
 * Wraps C functions as Export records that can be called with a plain vector of Arguments.
 * Describe deduces the parameter types, notes their kinds, names and rooms, and stores a lambda
 * around Call. There each Argument is bound to a Passed<T>, which converts itself to the native
 * type for that one call. Text buffers and handles are written through to the Argument, so the
 * vector needs an entry for each parameter and holds the output afterwards.
 */
#include "tests/sweep/exports.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "qkcom.h"

namespace sweep {
namespace {

// The host's side of one parameter, for the length of a call. This one is a number.
template <class T>
struct Passed {
    static constexpr Kind kKind = std::is_floating_point_v<T> ? Kind::Real
                                  : sizeof(T) == 1            ? Kind::Byte
                                  : sizeof(T) == 4            ? Kind::Int32
                                                              : Kind::Int64;
    Argument& argument;

    operator T() const {
        // The cast narrows to the parameter's type: an integer of 300 for a uint8_t arrives as 44.
        return kKind == Kind::Real ? static_cast<T>(argument.real) : static_cast<T>(argument.integer);
    }
};

template <class T>
T* UnlessNull(const Argument& argument, T* pointer) {
    return argument.null == Null::Pointer ? nullptr : pointer;
}

// A result.
template <class T>
struct Passed<T*> {
    static constexpr Kind kKind = Kind::Pointer;
    Argument& argument;
    T variable{};

    operator T*() { return UnlessNull(argument, &variable); }
};

template <>
struct Passed<qk_handle*> {
    static constexpr Kind kKind = Kind::Pointer;
    Argument& argument;

    // Points into the Argument itself, so a handle that the export stores outlives this temporary;
    // the variable of the general T* is dropped with it.
    operator qk_handle*() { return UnlessNull(argument, &argument.integer); }
};

// The arrays of Set_Harmonic_Data.
template <class T>
struct Passed<const T*> {
    static constexpr Kind kKind = Kind::Pointer;
    Argument& argument;
    std::array<T, 3> values{3, 5, 7};

    operator const T*() { return UnlessNull(argument, values.data()); }
};

template <>
struct Passed<const char*> {
    static constexpr Kind kKind = Kind::Text;
    Argument& argument;

    operator const char*() { return UnlessNull(argument, argument.text.c_str()); }
};

// Far more room than any header asks for, so that a text that is too long can be reported by name.
class Buffer {
public:
    // Implicit, since Passed<char*>{argument} copy-initializes its buffer from an Argument. The
    // zeros go behind the given text, and the destructor cuts at the first one: "ab" grows to
    // 65538 characters and, once "1.5" is written over it, ends with 3.
    Buffer(Argument& argument) : argument_(argument) { argument.text.append(kRoom, '\0'); }
    ~Buffer() { argument_.text.erase(argument_.text.find('\0')); }

    char* Start() { return argument_.null == Null::No ? argument_.text.data() : nullptr; }

private:
    static constexpr std::size_t kRoom = 65536;
    Argument& argument_;
};

template <>
struct Passed<char*> {
    static constexpr Kind kKind = Kind::Buffer;
    Buffer buffer;

    operator char*() { return buffer.Start(); }
};

template <>
struct Passed<char**> {
    static constexpr Kind kKind = Kind::BufferAddress;
    Argument& argument;
    Buffer buffer{argument};
    // Declared after buffer, whose Start() it needs; the other 17 pointers are null. Null::Buffer
    // gives an array with a null first entry, Null::Pointer no array at all.
    std::array<char*, 18> pointers{buffer.Start()};  // OperationHC_Fun fills so many

    operator char**() { return UnlessNull(argument, pointers.data()); }
};

template <class Result, class... Types, std::size_t... kIndex>
std::int64_t Call(Result (*function)(Types...), Arguments& arguments, std::index_sequence<kIndex...>) {
    if constexpr (std::is_integral_v<Result>) {
        // The temporaries live to the end of this full expression, so their pointers hold
        // throughout the call and the buffers are trimmed right after it.
        return function(Passed<Types>{arguments[kIndex]}...);
    } else {
        function(Passed<Types>{arguments[kIndex]}...);
        return 0;
    }
}

// `declared` is "char** text, uint8_t port".
std::vector<Parameter> Named(const std::vector<Kind>& kinds, const std::string& declared) {
    std::istringstream list{declared};
    std::vector<Parameter> parameters;
    for (const Kind kind : kinds) {
        std::string item;
        std::getline(list, item, ',');
        // The second item of the example is " uint8_t port"; cutting behind the last space leaves
        // "port".
        parameters.push_back({kind, item.substr(item.rfind(' ') + 1)});
    }
    return parameters;
}

template <class Result, class... Types>
Export Describe(Result (*function)(Types...), const char* name, const char* declared,
                std::initializer_list<std::size_t> rooms) {
    return {name, Named({Passed<Types>::kKind...}, declared), std::is_same_v<Result, qk_bool>, rooms,
            [function](Arguments& arguments) {
                return Call(function, arguments, std::index_sequence_for<Types...>{});
            }};
}

}  // namespace

bool Export::Takes(std::string_view parameter) const {
    return std::ranges::count(parameters, parameter, &Parameter::name) > 0;
}

const std::vector<Export>& Exports() {
    // Built on the first call and const from then on, so pointers to its elements stay valid.
    static const std::vector<Export> exports{
#include "export_list.inc"
    };
    return exports;
}

const Export& ExportNamed(std::string_view name) {
    const auto found = std::ranges::find(Exports(), name, &Export::name);
    if (found == Exports().end()) throw std::invalid_argument("no export " + std::string{name});
    return *found;
}

}  // namespace sweep
