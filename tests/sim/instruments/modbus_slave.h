// A Modbus RTU slave with functions 3, 4, 5, 6 and 16 on one bank of registers.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "tests/sim/wire.h"

namespace sim {

struct RegisterWrite {
    int first;  // the register, or the coil
    Bytes data;
    double time;
};

class ModbusSlave : public Instrument {
public:
    explicit ModbusSlave(int address) : address_(address) {}

    Bytes Answer(const Bytes& request) override;

    // Fills the registers from `first` on, two bytes each.
    void Set(int first, const Bytes& data);

    // The writes since the last call, each spelled "0080: 00 00 12 34".
    std::vector<std::string> TakeWrites();

    std::map<int, int> registers;       // those never set read as 0
    std::set<int> refused;              // a request that starts at one of these gets an exception reply
    std::vector<RegisterWrite> writes;  // all of them

protected:
    // Request and reply come without their CRC.
    Bytes Serve(const Bytes& request);

    virtual Bytes Read(int first, int count);
    virtual void Write(int first, const Bytes& data) { Set(first, data); }

private:
    int address_;
    std::size_t taken_ = 0;
};

}  // namespace sim
