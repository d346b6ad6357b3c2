#include "tools/kvcontent/formats/AirfoilWriter.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace formats {

namespace {

void AppendFixed(std::string& text, float f) {
    char buffer[64];
    // "%f" of a float: the value as double, six decimals; to_chars ignores the locale.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f), std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
}

}  // namespace

std::string AirfoilTableText(const std::vector<AirfoilRow>& rows) {
    std::string text;
    for (const AirfoilRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i != 0) text += ' ';
            AppendFixed(text, row[i]);
        }
        text += '\n';
    }
    return text;
}

std::vector<AirfoilRow> DemoAirfoilRows() {
    std::vector<AirfoilRow> rows;
    constexpr double kDegree = std::numbers::pi / 180.0;
    for (int nAngle = -180; nAngle <= 180; ++nAngle) {
        // A wing looks the table up by the angle between its surface's normal and the relative
        // wind: at 90 the air runs along the surface, below 90 it meets the surface's underside.
        // The section's own angle of attack is 90 less that angle (wrapped into -180 to 180).
        int nAttack = 90 - nAngle;
        if (nAttack > 180) nAttack -= 360;
        const double a = nAttack * kDegree;
        // Thin-section lift near zero that stalls into the flat-plate curve: 2 pi a for small
        // angles, blended smoothly into sin(2a) past about 15 degrees.
        const double fBlend = 1.0 / (1.0 + std::exp((std::fabs(a) - 15.0 * kDegree) / (3.0 * kDegree)));
        const double fLift =
            fBlend * 2.0 * std::numbers::pi * std::sin(a) * std::cos(a) + (1.0 - fBlend) * std::sin(2.0 * a);
        const double fDrag = 0.008 + 1.8 * std::sin(a) * std::sin(a);
        rows.push_back(
            {static_cast<float>(nAngle), static_cast<float>(fLift), static_cast<float>(fDrag), 0.0f});
    }
    return rows;
}

bool WriteDemoAirfoilTable(std::string& bytes) {
    bytes = AirfoilTableText(DemoAirfoilRows());
    return true;
}

}  // namespace formats
