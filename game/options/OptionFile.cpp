/*
 * Moves g_Option and HardwarePoint between memory and the options file through the Windows profile
 * calls. Loading walks kLoadOrder, whose steps index the two key tables; each text is parsed,
 * clamped and stored through the row's member pointer. Saving writes the same keys by name through
 * COptionWriter, which goes on after a failure and keeps the first error. Both directions first
 * make the System folder current, because the file's path is built from the thread's directory,
 * and must restore the root before they return.
 */
#include "game/options/OptionFile.h"

#include "engine/file/DataFolders.h"
#include "game/options/GameOption.h"

#include <kv/base/LastError.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Profile.h>
#include <kv/win32/SysInfo.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace {

constexpr const char* kSection = "Option";
constexpr const char* kGeneralSection = "General";
// The leading backslash joins the name to a directory that ends without one.
constexpr const char* kFileName = "\\Korvane.ini";
// The reading buffer: values are cut at 31 characters.
constexpr DWORD kValueSize = 32;
// Light maps need more memory than this (about 502 MiB).
constexpr DWORD kLightmapMemory = 526494720;

// The member pointer lets one loop fill any int16_t field. The default is text because it goes
// through the same parsing and clamping as a value from the file; nMin and nMax are both allowed
// values.
struct IntKey {
    const char* szKey;
    int16_t GameOption::*pField;
    const char* szDefault;
    int nMin, nMax;
};
// Has no range of its own: LoadOption clamps each of these to 0..1.
struct FloatKey {
    const char* szKey;
    float GameOption::*pField;
    const char* szDefault;
};

// In the order LoadOption reads them; floats sit between the integers as the file has them.
enum class EKind { Int, Float };
// nIndex counts rows of kIntKeys or kFloatKeys, as eKind says.
struct LoadStep {
    EKind eKind;
    int nIndex;
};

// Rows are addressed by position from kLoadOrder, so a row inserted in the middle shifts the steps
// behind it; a row added at the end needs its own step there.
constexpr IntKey kIntKeys[] = {
    {"GraphicPreset", &GameOption::m_nGraphicPreset, "1", 0, 3},
    {"TextureDetail", &GameOption::m_nTextureDetail, "2", 0, 2},
    {"WorldDetail", &GameOption::m_nWorldDetail, "1", 0, 2},
    {"PhysicDetail", &GameOption::m_nPhysicDetail, "1", 0, 2},
    {"EffectDetail", &GameOption::m_nEffectDetail, "2", 0, 2},
    {"ShadowDetail", &GameOption::m_nShadowDetail, "1", 0, 2},
    {"DynamicLight", &GameOption::m_nDynamicLight, "0", 0, 1},
    {"EnableLightmap", &GameOption::m_nEnableLightmap, "1", 0, 1},
    {"EnableGore", &GameOption::m_nEnableGore, "1", 0, 1},
    {"EnableShader", &GameOption::m_nEnableShader, "0", 0, 1},
    {"AutoSetUp", &GameOption::m_nAutoSetUp, "1", 0, 1},
    {"EnableDecoLayer", &GameOption::m_nEnableDecoLayer, "0", 0, 1},
    {"UseVoice", &GameOption::m_nUseVoice, "0", 0, 1},
    {"UseInvertMouse", &GameOption::m_nUseInvertMouse, "0", 0, 1},
    {"UseVehicleInvertMouse", &GameOption::m_nUseVehicleInvertMouse, "0", 0, 1},
};
// The trailing "f" of the defaults does no harm: ParseOptionFloat stops at the first character
// that is not part of the number, so ".5f" reads 0.5.
constexpr FloatKey kFloatKeys[] = {
    {"SoundVolume", &GameOption::m_fSoundVolume, ".5f"},
    {"MusicVolume", &GameOption::m_fMusicVolume, ".5f"},
    {"MouseSmoothing", &GameOption::m_fMouseSmoothing, ".06f"},
    {"KeyboardSmoothing", &GameOption::m_fKeyboardSmoothing, ".5f"},
    {"MouseSensitive", &GameOption::m_fMouseSensitive, ".7f"},
};
// Visits each of the 15 integer and 5 float rows once. A row without a step here would keep
// whatever value the record already held.
constexpr LoadStep kLoadOrder[] = {
    {EKind::Int, 0},  {EKind::Int, 1},   {EKind::Int, 2},   {EKind::Int, 3},   {EKind::Int, 4},
    {EKind::Int, 5},  {EKind::Int, 6},   {EKind::Int, 7},   {EKind::Int, 8},   {EKind::Int, 9},
    {EKind::Int, 10}, {EKind::Int, 11},  {EKind::Float, 0}, {EKind::Float, 1}, {EKind::Int, 12},
    {EKind::Int, 13}, {EKind::Float, 2}, {EKind::Float, 3}, {EKind::Float, 4}, {EKind::Int, 14},
};

// Compares the characters, since equal string literals need not share an address.
const IntKey& FindIntKey(const char* szKey) {
    for (const IntKey& key : kIntKeys)
        if (std::string(key.szKey) == szKey) return key;
    return kIntKeys[0];  // not reached: every caller names a key of the table
}
const FloatKey& FindFloatKey(const char* szKey) {
    for (const FloatKey& key : kFloatKeys)
        if (std::string(key.szKey) == szKey) return key;
    // Not reached either: SaveOption asks for three names, and all three are in the table.
    return kFloatKeys[0];
}

// The file's name in the System folder; the folder stays current until RestoreRoot.
std::string EnterSystemFolder() {
    SetCurrentDataFolder(1);
    // A full path is needed because the profile calls look for a bare file name in the Windows
    // directory.
    return platform::fs::GetThreadDirectory() + kFileName;
}
void RestoreRoot() {
    SetCurrentDataFolder(0);
}

// The buffer is taken as a reference to an array of exactly kValueSize, so the size passed on
// cannot disagree with it.
void ReadValue(const std::string& strFile, const char* szSection, const char* szKey, const char* szDefault,
               char (&szValue)[kValueSize]) {
    GetPrivateProfileStringA(szSection, szKey, szDefault, szValue, kValueSize, strFile.c_str());
}

// The writes of one SaveOption: every key is tried, and the first failure's error is kept.
class COptionWriter {
public:
    explicit COptionWriter(std::string strFile) : m_strFile(std::move(strFile)) {}

    // The write stands first in the condition, so it is tried even after an earlier failure;
    // swapping the operands would skip the remaining keys. A null szText removes the key.
    void Write(const char* szSection, const char* szKey, const char* szText) {
        if (WritePrivateProfileStringA(szSection, szKey, szText, m_strFile.c_str()) || m_dwFailure != 0)
            return;
        m_dwFailure = GetLastError();
        // A failed write that left no error code would otherwise look like success to Failure().
        if (m_dwFailure == ERROR_SUCCESS) m_dwFailure = ERROR_WRITE_FAULT;
    }
    void WriteInt(const char* szSection, const char* szKey, int nValue) {
        char szText[16];
        std::snprintf(szText, sizeof szText, "%d", nValue);
        Write(szSection, szKey, szText);
    }
    // "%f" of the C locale: six decimals and a point, never a comma.
    void WriteFloat(const char* szKey, float fValue) {
        char szText[64];
        // to_chars adds no terminator, so one byte is held back for it. The largest float needs 47
        // characters with its sign and fits; 0.7f becomes "0.700000".
        const auto result = std::to_chars(szText, szText + sizeof szText - 1, static_cast<double>(fValue),
                                          std::chars_format::fixed, 6);
        *(result.ec == std::errc() ? result.ptr : szText) = '\0';
        Write(kSection, szKey, szText);
    }
    // ERROR_SUCCESS when every write reached the file.
    DWORD Failure() const { return m_dwFailure; }

private:
    std::string m_strFile;
    DWORD m_dwFailure = ERROR_SUCCESS;
};

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return p;
}

}  // namespace

// Never fails: " -12abc" gives -12, and empty text gives 0.
int options_detail::ParseOptionInt(const char* szText) {
    const char* p = SkipBlanks(szText);
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    long long nValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        nValue = nValue * 10 + (*p - '0');
        // The limit is one above INT_MAX so that its negation is exactly INT_MIN. "99999999999"
        // stops at 2147483648 and returns INT_MAX, with a minus sign INT_MIN; ten times the limit
        // still fits a long long.
        if (nValue > static_cast<long long>(INT_MAX) + 1) {
            nValue = static_cast<long long>(INT_MAX) + 1;  // saturate; the digits that follow do not matter
        }
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX) return INT_MAX;
    if (nValue < INT_MIN) return INT_MIN;
    return static_cast<int>(nValue);
}

float options_detail::ParseOptionFloat(const char* szText) {
    const char* p = SkipBlanks(szText);
    // from_chars accepts a minus sign but no plus sign.
    if (*p == '+') ++p;
    const char* pEnd = p;
    while (*pEnd) ++pEnd;
    double fValue = 0.0;
    const auto result = std::from_chars(p, pEnd, fValue, std::chars_format::general);
    // from_chars leaves fValue untouched here, so the text decides: "1e-999" gives 0, "1e999"
    // gives 1.0e30, which LoadOption clamps to 1.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a double: a negative exponent means a tiny number (0); otherwise only the sign
        // counts once the value is clamped.
        for (const char* q = p; q < result.ptr; ++q)
            if ((*q == 'e' || *q == 'E') && q[1] == '-') return 0.0f;
        return *p == '-' ? -1.0e30f : 1.0e30f;
    }
    // Only NaN differs from itself. An infinity passes this test and is cut to 1.0e30 below.
    if (result.ec != std::errc() || fValue != fValue) return 0.0f;
    // Converting a double outside the float range is undefined, so the value is cut before the
    // cast.
    if (fValue > 1.0e30) return 1.0e30f;
    if (fValue < -1.0e30) return -1.0e30f;
    return static_cast<float>(fValue);
}

int LoadOption() {
    using namespace options_detail;
    GameOption& o = g_Option;
    const std::string strFile = EnterSystemFolder();
    char szValue[kValueSize];
    for (const LoadStep& step : kLoadOrder) {
        if (step.eKind == EKind::Int) {
            const IntKey& key = kIntKeys[step.nIndex];
            ReadValue(strFile, kSection, key.szKey, key.szDefault, szValue);
            // Clamping comes before narrowing: 70000 in GraphicPreset becomes 3, while a direct
            // cast would wrap it to 4464.
            o.*key.pField = static_cast<int16_t>(ClampOptionInt(ParseOptionInt(szValue), key.nMin, key.nMax));
            // Runs after the file's value is stored, so too little memory overrides a stored 1. A
            // later SaveOption then writes that 0.
            if (key.pField == &GameOption::m_nEnableLightmap) {
                MEMORYSTATUS status{};
                GlobalMemoryStatus(&status);
                if (status.dwTotalPhys < kLightmapMemory) o.m_nEnableLightmap = 0;
            }
        } else {
            const FloatKey& key = kFloatKeys[step.nIndex];
            ReadValue(strFile, kSection, key.szKey, key.szDefault, szValue);
            o.*key.pField = ClampOptionFloat(ParseOptionFloat(szValue), 0.0f, 1.0f);
        }
    }
    // Not the player's to change in the file: the vehicle sensitivity is fixed and the language
    // follows the keyboard layout the start-up found.
    o.m_fVehicleMouseSensitive = ClampOptionFloat(0.7f, 0.0f, 1.0f);
    o.m_nSelectLanguage = static_cast<int16_t>(ClampOptionInt(o.m_nSelectLanguage, 0, 1));

    ReadValue(strFile, kGeneralSection, "Point", "0", szValue);
    // A score outside int16_t stops at the end of the range: 40000 becomes 32767 and does not wrap
    // to a negative number.
    HardwarePoint = static_cast<int16_t>(ClampOptionInt(ParseOptionInt(szValue), INT16_MIN, INT16_MAX));

    o.m_nBlur = 0;
    o.m_nDepthOfField = 0;
    o.m_nGlare = 0;
    o.m_nStar = 0;
    o.m_nAfterImage = 0;
    o.m_nCameraImage = 0;
    o.m_nWaterEffect = 0;
    RestoreRoot();
    return 1;
}

int SaveOption() {
    const GameOption& o = g_Option;
    // The System folder is current from here until RestoreRoot, so a return added in between would
    // leave the thread in the wrong folder.
    COptionWriter out(EnterSystemFolder());
    // EnableShader is left out because it is removed below; AutoSetUp is written near the end.
    const char* const kIntsBeforeShader[] = {
        "GraphicPreset", "TextureDetail", "WorldDetail",    "PhysicDetail", "EffectDetail",
        "ShadowDetail",  "DynamicLight",  "EnableLightmap", "EnableGore",   "EnableDecoLayer"};
    for (const char* szKey : kIntsBeforeShader) out.WriteInt(kSection, szKey, o.*FindIntKey(szKey).pField);
    out.Write(kSection, "EnableShader", nullptr);
    out.WriteFloat("MusicVolume", o.m_fMusicVolume);
    out.WriteFloat("SoundVolume", o.m_fSoundVolume);
    out.WriteInt(kSection, "UseVoice", o.m_nUseVoice);
    out.WriteInt(kSection, "UseInvertMouse", o.m_nUseInvertMouse);
    for (const char* szKey : {"MouseSmoothing", "KeyboardSmoothing", "MouseSensitive"})
        out.WriteFloat(szKey, o.*FindFloatKey(szKey).pField);
    out.WriteInt(kSection, "UseVehicleInvertMouse", o.m_nUseVehicleInvertMouse);
    // LoadOption reads neither this key nor SelectLanguage, so editing them in the file changes
    // nothing at the next start.
    out.WriteFloat("VehicleMouseSensitive", o.m_fVehicleMouseSensitive);
    out.WriteInt(kSection, "SelectLanguage", o.m_nSelectLanguage);
    out.WriteInt(kSection, "AutoSetUp", o.m_nAutoSetUp);
    out.WriteInt(kGeneralSection, "Point", HardwarePoint);
    RestoreRoot();
    if (out.Failure() != ERROR_SUCCESS) {
        // Set after RestoreRoot, because the folder change may itself alter the thread's last
        // error.
        SetLastError(out.Failure());
        return 0;
    }
    return 1;
}
