// Every export of the public headers as data: its parameters, and a way to call it with any arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sweep {

enum class Kind {
    Byte,
    Int32,
    Int64,
    Real,
    Text,
    Buffer,         // char*
    BufferAddress,  // char**
    Pointer,        // any other
};

struct Parameter {
    Kind kind;
    std::string name;
};

enum class Null { No, Pointer, Buffer };

// What is passed for one parameter, which takes the member that suits its type.
struct Argument {
    std::int64_t integer = 0;
    double real = 0;
    std::string text;  // of a buffer too
    Null null = Null::No;
};

using Arguments = std::vector<Argument>;

struct Export {
    std::string name;
    std::vector<Parameter> parameters;
    bool returns_bool;

    // The bytes that the header asks for, buffer by buffer; the last holds for any further ones.
    std::vector<std::size_t> rooms;

    // Gives an integer result, and 0 for any other. What the export wrote to a buffer or to a handle is in
    // the arguments afterwards.
    std::function<std::int64_t(Arguments&)> call;

    bool Takes(std::string_view parameter) const;
    bool UsesALine() const { return Takes("port") || Takes("port_name") || Takes("handle"); }
};

const std::vector<Export>& Exports();
const Export& ExportNamed(std::string_view name);

}  // namespace sweep
