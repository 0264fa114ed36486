#pragma once

#include <ostream>
#include <sstream>
#include <vector>

namespace qorv::calibration {

// Number-vector text form: "V1.0VectorDouble ", the count, a blank, then every value at 18
// significant digits followed by a blank. Leaves the stream's precision at 18.
void SerializeVector(const std::vector<double>& values, std::ostream& out);

// Reads one vector text form, or one bare number (the older form without tag), from the stream's
// position into `values` (any white space separates tokens). Raises std::runtime_error
// "vector deserialization" (located, traced) when the stream holds no token, or when the count or
// a value cannot be read; a negative count is std::length_error. Memory grows with the values
// actually read, never with the count alone.
void DeserializeVector(std::vector<double>& values, std::istringstream& in);

}  // namespace qorv::calibration
