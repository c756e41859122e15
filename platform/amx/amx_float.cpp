// The float natives under their standard names. A Float cell holds the bits of an IEEE
// single; the functions compute in double precision and round the result back.
#include "platform/amx/amx_internal.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

float AsFloat(cell value)
{
    return std::bit_cast<float>(value);
}
cell FromFloat(float value)
{
    return std::bit_cast<cell>(value);
}
cell FromDouble(double value)
{
    return FromFloat(static_cast<float>(value));
}

enum RoundMethod { kRound = 0, kFloor = 1, kCeil = 2, kToZero = 3 };
enum AngleMode { kRadian = 0, kDegrees = 1, kGrades = 2 };

double ToRadians(cell value, cell mode)
{
    const double angle = AsFloat(value);
    switch (mode) {
    case kDegrees:
        return angle * std::numbers::pi / 180.0;
    case kGrades:
        return angle * std::numbers::pi / 200.0;
    default:
        return angle;
    }
}

cell Float(AMX*, const cell* params)
{
    return FromFloat(static_cast<float>(params[1]));
}

// The decimal number at the start of the string, in the C library's syntax but always
// with "." as the decimal point; 0.0 when there is none.
cell Floatstr(AMX* amx, const cell* params)
{
    cell* source;
    int length;
    if (amx_GetAddr(amx, params[1], &source) != AMX_ERR_NONE
        || amx_StrLen(amx, source, &length) != AMX_ERR_NONE)
        return FromFloat(0.0f);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    amx_GetString(amx, text.data(), source, 0, text.size());
    text.resize(static_cast<size_t>(length));
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc())
        value = 0.0;
    return FromDouble(value);
}

cell Floatmul(AMX*, const cell* params)
{
    return FromFloat(AsFloat(params[1]) * AsFloat(params[2]));
}

cell Floatdiv(AMX*, const cell* params)
{
    return FromFloat(AsFloat(params[1]) / AsFloat(params[2]));
}

cell Floatadd(AMX*, const cell* params)
{
    return FromFloat(AsFloat(params[1]) + AsFloat(params[2]));
}

cell Floatsub(AMX*, const cell* params)
{
    return FromFloat(AsFloat(params[1]) - AsFloat(params[2]));
}

cell Floatfract(AMX*, const cell* params)
{
    const double value = AsFloat(params[1]);
    return FromDouble(value - std::floor(value));
}

// Rounded to a cell by the method (unknown methods round to nearest). Values beyond the
// cell range saturate and NaN gives 0, where a plain conversion would be undefined.
cell Floatround(AMX*, const cell* params)
{
    const double value = AsFloat(params[1]);
    double rounded;
    switch (params[2]) {
    case kFloor:
        rounded = std::floor(value);
        break;
    case kCeil:
        rounded = std::ceil(value);
        break;
    case kToZero:
        rounded = std::trunc(value);
        break;
    case kRound:
    default:
        rounded = std::floor(value + 0.5);
        break;
    }
    if (std::isnan(rounded))
        return 0;
    if (rounded >= 2147483647.0)
        return INT32_MAX;
    if (rounded <= -2147483648.0)
        return INT32_MIN;
    return static_cast<cell>(rounded);
}

// 0 when equal, 1 when the first is greater, -1 otherwise (NaN included).
cell Floatcmp(AMX*, const cell* params)
{
    const float a = AsFloat(params[1]), b = AsFloat(params[2]);
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

// The square root of a negative value is NaN, as IEEE arithmetic has it.
cell Floatsqroot(AMX*, const cell* params)
{
    return FromDouble(std::sqrt(double(AsFloat(params[1]))));
}

cell Floatpower(AMX*, const cell* params)
{
    return FromDouble(std::pow(double(AsFloat(params[1])), double(AsFloat(params[2]))));
}

cell Floatlog(AMX* amx, const cell* params)
{
    const double value = AsFloat(params[1]), base = AsFloat(params[2]);
    if (value <= 0.0 || base <= 0.0) {
        amx_RaiseError(amx, AMX_ERR_DOMAIN);
        return 0;
    }
    if (base == 10.0)
        return FromDouble(std::log10(value));
    return FromDouble(std::log(value) / std::log(base));
}

cell Floatsin(AMX*, const cell* params)
{
    return FromDouble(std::sin(ToRadians(params[1], params[2])));
}

cell Floatcos(AMX*, const cell* params)
{
    return FromDouble(std::cos(ToRadians(params[1], params[2])));
}

cell Floattan(AMX*, const cell* params)
{
    return FromDouble(std::tan(ToRadians(params[1], params[2])));
}

cell Floatabs(AMX*, const cell* params)
{
    return FromFloat(std::fabs(AsFloat(params[1])));
}

} // namespace

const AMX_NATIVE_INFO amx_FloatNatives[] = {
    { "float", Float },
    { "floatstr", Floatstr },
    { "floatmul", Floatmul },
    { "floatdiv", Floatdiv },
    { "floatadd", Floatadd },
    { "floatsub", Floatsub },
    { "floatfract", Floatfract },
    { "floatround", Floatround },
    { "floatcmp", Floatcmp },
    { "floatsqroot", Floatsqroot },
    { "floatpower", Floatpower },
    { "floatlog", Floatlog },
    { "floatsin", Floatsin },
    { "floatcos", Floatcos },
    { "floattan", Floattan },
    { "floatabs", Floatabs },
    { nullptr, nullptr },
};
