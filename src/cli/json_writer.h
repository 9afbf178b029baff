#pragma once
// A small streaming JSON writer: objects, arrays, strings, integers and
// 32-bit floats printed with 9 significant digits, so they read back as the
// same float. Not-a-number and infinities, which JSON cannot hold, are null.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Float(float value);
    // A double with 9 significant digits (computed results kept in double).
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // Convenience: key followed by a value.
    template <typename T> JsonWriter& Field(std::string_view key, T value);

    const std::string& Text() const { return out_; }

private:
    void BeforeValue();
    void WriteString(std::string_view value);
    void NewLine();

    std::string out_;
    // Per open container: has it received an element yet?
    std::vector<bool> hasElement_;
    bool afterKey_ = false;
};

template <> inline JsonWriter& JsonWriter::Field(std::string_view key, float value) {
    return Key(key).Float(value);
}
template <> inline JsonWriter& JsonWriter::Field(std::string_view key, double value) {
    return Key(key).Double(value);
}
template <> inline JsonWriter& JsonWriter::Field(std::string_view key, std::string_view value) {
    return Key(key).String(value);
}
template <> inline JsonWriter& JsonWriter::Field(std::string_view key, const char* value) {
    return Key(key).String(value);
}
template <> inline JsonWriter& JsonWriter::Field(std::string_view key, std::string value) {
    return Key(key).String(value);
}
template <> inline JsonWriter& JsonWriter::Field(std::string_view key, bool value) {
    return Key(key).Bool(value);
}
template <typename T> inline JsonWriter& JsonWriter::Field(std::string_view key, T value) {
    return Key(key).Int(static_cast<std::int64_t>(value));
}

// Text of a float with 9 significant digits ("null" when not finite).
std::string JsonFloat(float value);
// Text of a double with 9 significant digits ("null" when not finite).
std::string JsonDouble(double value);

} // namespace quorvel::cli
