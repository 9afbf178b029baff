/*
 * Writes JSON by appending to one string as the calls arrive. hasElement_ is a stack with one flag
 * per open object or array. BeforeValue reads the top flag to put a comma before every element but
 * the first, and to start each element on a new line indented two spaces per open level. afterKey_
 * keeps the value that follows Key on the key's line. Begin and End calls must pair up, since End
 * reads and pops the top of the stack.
 */
#include "cli/json_writer.h"

#include <cmath>
#include <cstdio>

namespace quorvel::cli {

std::string JsonFloat(float value) {
    if (!std::isfinite(value)) return "null";
    char buf[32];
    // Nine significant digits are enough for any float to read back unchanged; for example, 0.1f
    // prints as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    return buf;
}

std::string JsonDouble(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", value);
    return buf;
}

void JsonWriter::NewLine() {
    out_ += '\n';
    out_.append(hasElement_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasElement_.empty()) {
        if (hasElement_.back()) out_ += ',';
        hasElement_.back() = true;
        NewLine();
    }
}

// The calls BeginObject, Key("a"), Int(1), EndObject give {\n  "a": 1\n}. An object that received
// no element closes as {} with no line break.
JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    hasElement_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    const bool any = hasElement_.back();
    hasElement_.pop_back();
    if (any) NewLine();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    hasElement_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    const bool any = hasElement_.back();
    hasElement_.pop_back();
    if (any) NewLine();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    WriteString(key);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    WriteString(value);
    return *this;
}

void JsonWriter::WriteString(std::string_view value) {
    out_ += '"';
    for (unsigned char c : value) {
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else {
                out_ += static_cast<char>(c);
            }
        }
    }
    out_ += '"';
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Float(float value) {
    BeforeValue();
    out_ += JsonFloat(value);
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    BeforeValue();
    out_ += JsonDouble(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

} // namespace quorvel::cli
