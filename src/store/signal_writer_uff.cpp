// Universal File Format dataset 58 (function at nodal DOF), ASCII: one time
// response per channel, real single-precision ordinate with even abscissa
// spacing from 0 s. Every line is at most 80 characters; every dataset lies
// between two "    -1" lines.

#include "store/signal_writers.h"

#include "store/text_codec.h"

#include <charconv>
#include <cstdio>

namespace quorvel {

namespace {

constexpr int kValuesPerLine = 6;

// Fortran E13.5 as UFF writers print it: "  1.23450E+00", " -4.56780E-03".
void AppendE13(std::string& out, double value) {
    char buffer[32];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 5);
    const std::size_t length = static_cast<std::size_t>(r.ptr - buffer);
    if (length < 13) out.append(13 - length, ' ');
    for (const char* p = buffer; p != r.ptr; ++p)
        out.push_back(*p == 'e' ? 'E' : *p);
}

// An ID line: printable ASCII only, at most 80 characters, "NONE" if empty.
std::string IdLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (line.size() == 80) break;
        line.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return line.empty() ? "NONE" : line;
}

std::string Printf(const char* format, auto... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Record 8-11 layout: Format(I10,3I5,2(1X,20A1)).
std::string AxisRecord(int dataType, int lengthExponent, const char* label, const char* unit) {
    return Printf("%10d%5d%5d%5d %-20.20s %-20.20s\n", dataType, lengthExponent, 0, 0, label, unit);
}

struct Ordinate {
    int dataType;
    int lengthExponent;
    const char* label;
    const char* unit;
};

// The ordinate by what the values are. Displacement records hold a velocity
// signal (the meter digitises velocity and integrates it only for the
// displacement readouts), so their samples are velocities in mm/s.
Ordinate OrdinateOf(int quantity) {
    switch (quantity) {
    case kAcceleration:
        return {12, 1, "Acceleration", "m/s2"};
    case kVelocity:
    case kDisplacement:
        return {11, 1, "Velocity", "mm/s"};
    case kVoltage:
        return {0, 0, "Voltage", "mV"};
    default:
        return {0, 0, "Seismic signal", "NONE"};
    }
}

class UffSignalWriter : public SignalWriter {
public:
    bool ChannelByChannel() const override { return true; }

    void Begin(const SignalDescription& d, ReplacingFile& out) override {
        out_ = &out;
        d_ = &d;
    }

    void BeginChannel(std::size_t index) override {
        const ResultHeader& h = d_->header;
        const int channel = d_->channels[index];
        const Ordinate y = OrdinateOf(h.Quantity);
        const std::string unit = SignalUnit(h.Quantity);
        char rateText[64];
        std::snprintf(rateText, sizeof rateText, "sample rate %.10g Hz", d_->rate);
        const std::string when = Printf("%04d-%02d-%02d %02d:%02d:%02d", 2000 + h.Year, h.Month,
                                        h.Day, h.Hour, h.Minute, h.Second);
        // Channels 1..3: the X, Y, Z axes at one point; channel 4 a second point.
        const int node = channel == 4 ? 2 : 1;
        const int direction = channel == 4 ? 1 : channel;

        std::string t = "    -1\n    58\n";
        t += IdLine(ObjectNameText(h.ObjectName[1])) + "\n";
        t += IdLine(d_->recordName) + "\n";
        t += IdLine(when) + "\n";
        t +=
            IdLine("Channel " + std::to_string(channel) + (unit.empty() ? "" : ", " + unit)) + "\n";
        t += IdLine(rateText) + "\n";
        // Record 6: Format(2(I5,I10),2(1X,10A1,I10,I4)); function type 1, time response.
        t += Printf("%5d%10d%5d%10d %-10.10s%10d%4d %-10.10s%10d%4d\n", 1, channel, 0, 0, "NONE",
                    node, direction, "NONE", 0, 0);
        // Record 7: Format(3I10,3E13.5); ordinate type 2 (real single), even spacing.
        t += Printf("%10d%10llu%10d", 2, static_cast<unsigned long long>(d_->frames), 1);
        AppendE13(t, 0.0);
        AppendE13(t, 1.0 / d_->rate);
        AppendE13(t, 0.0);
        t += "\n";
        t += AxisRecord(17, 0, "Time", "s");
        t += AxisRecord(y.dataType, y.lengthExponent, y.label, y.unit);
        t += AxisRecord(0, 0, "NONE", "NONE");
        t += AxisRecord(0, 0, "NONE", "NONE");
        out_->Write(t);
        column_ = 0;
    }

    void Write(std::uint64_t, std::span<const std::span<const float>> block) override {
        text_.clear();
        text_.reserve(block[0].size() * 14 + 16);
        for (float v : block[0]) {
            AppendE13(text_, v);
            if (++column_ == kValuesPerLine) {
                text_ += '\n';
                column_ = 0;
            }
        }
        out_->Write(text_);
    }

    void EndChannel() override {
        out_->Write(column_ ? "\n    -1\n" : "    -1\n");
        column_ = 0;
    }

private:
    ReplacingFile* out_ = nullptr;
    const SignalDescription* d_ = nullptr;
    std::string text_;
    int column_ = 0;
};

} // namespace

std::unique_ptr<SignalWriter> MakeUffSignalWriter() {
    return std::make_unique<UffSignalWriter>();
}

} // namespace quorvel
