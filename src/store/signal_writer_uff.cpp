// Universal File Format dataset 58 (function at nodal DOF), ASCII: one time
// response per channel, real single-precision ordinate with even abscissa
// spacing from 0 s. Every line is at most 80 characters; every dataset lies
// between two "    -1" lines.

#include "store/signal_writers.h"

#include "store/text_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

constexpr int kValuesPerLine = 6;

// Fortran E13.5 as UFF writers print it: "  1.23450E+00", " -4.56780E-03".
// The general way, for any value.
void AppendE13Slow(std::string& out, double value) {
    char buffer[32];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 5);
    const std::size_t length = static_cast<std::size_t>(r.ptr - buffer);
    if (length < 13) out.append(13 - length, ' ');
    for (const char* p = buffer; p != r.ptr; ++p)
        out.push_back(*p == 'e' ? 'E' : *p);
}

// Exact powers of ten 10^0 .. 10^22, and 10^-22 .. 10^22 for comparisons.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kPow10Signed[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                                   1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
                                   1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
                                   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                   1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

} // namespace

// The same for a float, many times faster: a registration's dataset has tens
// of millions of values. The six digits come from one multiplication or
// division by an exact power of ten, rounded half to even as printf does.
void AppendUffNumber(std::string& out, float value) {
    const double a = std::fabs(static_cast<double>(value));
    if (!(a >= 1e-16 && a < 1e21)) { // beyond the table of exact powers
        AppendE13Slow(out, value);
        return;
    }
    // Decimal exponent: from the binary one, then set right by comparison.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const int binary = static_cast<int>((bits >> 23) & 0xFF) - 127; // a normal float here
    int e = (binary * 1233) >> 12; // binary * log10(2), rounded down
    while (e < 21 && a >= kPow10Signed[e + 23])
        ++e;
    while (e > -16 && a < kPow10Signed[e + 22])
        --e;
    const auto digits = [&](int exponent) {
        const int k = 5 - exponent;
        const double x = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
        // Rounded half to even by the addition (x < 2^51).
        constexpr double kRound = 6755399441055744.0; // 1.5 * 2^52
        return static_cast<std::int64_t>((x + kRound) - kRound);
    };
    std::int64_t m = digits(e);
    if (m >= 1000000) { // rounded up to the next power of ten
        m = 100000;
        ++e;
    }
    const int ae = e < 0 ? -e : e;
    char b[13];
    b[0] = ' ';
    b[1] = std::signbit(value) ? '-' : ' ';
    b[2] = static_cast<char>('0' + m / 100000);
    b[3] = '.';
    for (int i = 8; i >= 4; --i) {
        b[i] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    b[9] = 'E';
    b[10] = e < 0 ? '-' : '+';
    b[11] = static_cast<char>('0' + ae / 10);
    b[12] = static_cast<char>('0' + ae % 10);
    out.append(b, 13);
}

namespace {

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
        AppendE13Slow(t, 0.0);
        AppendE13Slow(t, 1.0 / d_->rate);
        AppendE13Slow(t, 0.0);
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
            AppendUffNumber(text_, v);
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
