#include "game/base/decimal.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "game/base/ascii.h"
#include "game/base/js_text.h"

namespace qwib {
namespace {

// Literals, so every entry is the correctly rounded power (exact up to 1e22).
constexpr double kPow10[309] = {
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,
    1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,
    1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,  1e45,  1e46,  1e47,
    1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,  1e60,  1e61,  1e62,  1e63,
    1e64,  1e65,  1e66,  1e67,  1e68,  1e69,  1e70,  1e71,  1e72,  1e73,  1e74,  1e75,  1e76,  1e77,  1e78,  1e79,
    1e80,  1e81,  1e82,  1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,  1e90,  1e91,  1e92,  1e93,  1e94,  1e95,
    1e96,  1e97,  1e98,  1e99,  1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111,
    1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119, 1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127,
    1e128, 1e129, 1e130, 1e131, 1e132, 1e133, 1e134, 1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149, 1e150, 1e151, 1e152, 1e153, 1e154, 1e155, 1e156, 1e157, 1e158, 1e159,
    1e160, 1e161, 1e162, 1e163, 1e164, 1e165, 1e166, 1e167, 1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175,
    1e176, 1e177, 1e178, 1e179, 1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207,
    1e208, 1e209, 1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223,
    1e224, 1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254, 1e255,
    1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269, 1e270, 1e271,
    1e272, 1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299, 1e300, 1e301, 1e302, 1e303,
    1e304, 1e305, 1e306, 1e307, 1e308,
};

// What each power above misses of the exact 10^k (zero while the power is exact).
constexpr double kPow10Low[309] = {
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    8388608.0,
    16777216.0,
    -905969664.0,
    -4764729344.0,
    -13287555072.0,
    416880263168.0,
    8566849142784.0,
    -19884624838656.0,
    364103705034752.0,
    -5366162204393472.0,
    5.442476901295718e+16,
    5.4424769012957184e+17,
    3.1366338920820244e+18,
    -4.242063737401796e+19,
    4.6123734179787886e+20,
    2.251190176543966e+21,
    6.029083362839682e+22,
    -3.037860284270037e+23,
    -6.200086450407783e+23,
    -4.488571267807592e+25,
    -1.393721169594141e+26,
    -8.821361405306423e+27,
    7.024271097546445e+28,
    6.860180964052979e+28,
    -4.38458430450762e+30,
    -4.38458430450762e+31,
    5.3509723052451824e+32,
    -7.629769841091887e+33,
    6.779051325638372e+33,
    6.779051325638372e+34,
    6.779051325638373e+35,
    -7.829154040459625e+37,
    -1.0235067020408552e+38,
    -9.190283508143379e+39,
    -4.834669211555366e+40,
    5.618805100255864e+41,
    2.831211950439536e+42,
    5.061286470292598e+43,
    5.061286470292598e+44,
    -3.5021996859431613e+45,
    -5.785795994272697e+46,
    -2.1320419009454396e+47,
    7.909613737163662e+47,
    5.467766613175255e+49,
    1.726322421608144e+50,
    4.719477774861833e+51,
    -7.253143638152923e+52,
    -7.253143638152923e+53,
    -4.1881525564211456e+54,
    5.619818905120543e+55,
    1.6966303205038675e+56,
    4.8351811881972075e+57,
    7.34602188235188e+58,
    -4.706013449590547e+59,
    1.721738727445414e+60,
    -8.493621433689703e+60,
    3.2643992499340446e+62,
    -2.6609864708367274e+61,
    7.871812010433421e+64,
    3.6593203436911345e+65,
    -3.0806663230965258e+66,
    -5.77666098981159e+67,
    -1.4630695230674873e+68,
    -1.4630695230674873e+69,
    4.058327554364964e+70,
    4.0583275543649637e+71,
    5.246334248081951e+71,
    3.35158872845361e+73,
    -7.95623248612805e+74,
    -4.337729697461919e+75,
    -4.3377296974619187e+76,
    -2.0218879127155946e+77,
    -2.0218879127155947e+78,
    -4.9861653971908895e+79,
    -7.357587384771125e+80,
    2.309629754856292e+80,
    3.266383119588331e+82,
    -1.5902891109759918e+83,
    2.295048673475466e+84,
    2.2950486734754662e+85,
    -1.915675085734669e+85,
    -1.9156750857346687e+86,
    6.174169917471802e+88,
    -9.103599905036844e+89,
    3.118615952970073e+90,
    -3.399899171300283e+91,
    1.814912928116002e+92,
    -2.3569367514170256e+93,
    4.318022735835818e+94,
    6.988006530736956e+95,
    -1.5559416129466842e+96,
    -1.5559416129466843e+97,
    -1.5559416129466843e+98,
    -1.5559416129466843e+99,
    -5.0555427725995036e+100,
    3.343500010567262e+101,
    5.583244752745067e+102,
    1.9996531652605798e+103,
    -3.734093374714599e+104,
    -1.4405947587245274e+105,
    2.229003026859587e+106,
    5.1646812553268785e+107,
    7.513223838100712e+108,
    7.513223838100712e+109,
    4.5070893321502055e+110,
    -7.51744869165182e+111,
    1.7825564358147585e+111,
    -5.978307824605161e+113,
    8.797444499042768e+114,
    9.170432597638724e+114,
    -2.235117235947686e+116,
    7.851796350329301e+117,
    3.817030915818506e+118,
    -5.866406127007401e+119,
    -3.2841562489204925e+120,
    -3.2841562489204927e+121,
    -3.2841562489204925e+122,
    -5.928380124081487e+123,
    -1.697621923823896e+124,
    -5.082228484029969e+125,
    -2.3745432358651105e+126,
    -2.3745432358651106e+127,
    1.091293881785908e+128,
    6.636633270027537e+129,
    2.200361759434234e+130,
    -4.897672657515052e+131,
    -4.897672657515052e+132,
    1.9164403827562624e+133,
    -1.717753238721772e+134,
    -4.6251081359041995e+135,
    2.6659699587684626e+134,
    -3.6947545688058227e+137,
    -7.176231540910168e+137,
    1.6640819776808277e+139,
    1.6640819776808279e+140,
    4.712664546348789e+141,
    7.151530601283158e+142,
    -6.528407745068227e+142,
    -3.774589324822815e+144,
    6.21500603618836e+145,
    6.21500603618836e+146,
    -1.7833499485879184e+146,
    1.0051010654816651e+149,
    5.959272394946475e+149,
    -3.860899428741951e+150,
    6.613950516525703e+151,
    6.613950516525703e+152,
    -3.441905430931245e+153,
    4.602779327034313e+154,
    -8.2687162857105805e+155,
    -1.4039186255799706e+156,
    -6.895756753684458e+157,
    6.284654753766313e+158,
    -7.44898050207432e+158,
    -7.44898050207432e+159,
    -5.243811844750628e+161,
    1.954450226518486e+162,
    -9.248546019891598e+162,
    8.288920849235307e+164,
    -6.453119872723839e+165,
    5.340512704843477e+166,
    -1.735666841696913e+167,
    2.0382955831246285e+168,
    2.0382955831246284e+169,
    9.284303438781988e+170,
    -2.309309130269787e+171,
    -2.309309130269787e+172,
    -7.255917159731878e+173,
    -7.2559171597318776e+174,
    -4.09008802087614e+175,
    -6.622751331960731e+176,
    5.534032561245304e+177,
    2.292223523057028e+178,
    4.885670753607649e+179,
    4.885670753607649e+180,
    -1.75355415660194e+181,
    -9.720624048853447e+182,
    3.0266877787489637e+183,
    -3.771878529305655e+184,
    9.825254086803583e+185,
    1.1230892124936706e+186,
    1.1230892124936706e+187,
    -1.6616035472855014e+188,
    -3.889357755108839e+189,
    -3.889357755108839e+190,
    1.8136930169189052e+191,
    -7.311188218325486e+192,
    7.288621758065539e+193,
    4.368659762787335e+194,
    9.040598955232462e+195,
    1.5654962473202578e+196,
    4.55553733048514e+197,
    9.33960306354895e+198,
    -2.142154695804196e+199,
    3.9814494425174824e+200,
    -8.265758834125874e+201,
    3.491561111451748e+202,
    3.562757926310489e+202,
    -4.6601807174820695e+204,
    -4.66018071748207e+205,
    -4.6601807174820696e+206,
    3.0450964820516807e+207,
    7.154577655136347e+208,
    3.866992716668614e+209,
    -9.28334703720232e+210,
    7.549087847752475e+211,
    8.161138937705572e+211,
    -9.956644432600512e+213,
    -5.647541102052084e+214,
    -5.647541102052084e+215,
    2.6259372926008967e+216,
    -1.7865845178806931e+217,
    -5.316601966265965e+218,
    -5.316601966265965e+219,
    5.979453868566905e+220,
    -4.86475973287265e+221,
    9.188208545617794e+221,
    -1.3946113804119925e+223,
    -5.096102956370027e+224,
    -5.0961029563700274e+225,
    -7.46505756498317e+226,
    -7.4650575649831695e+227,
    -4.432795665958348e+228,
    -6.858605185178205e+229,
    4.785280507077112e+230,
    -4.529828046727142e+231,
    7.89031669167853e+232,
    7.89031669167853e+233,
    -4.827911520448878e+234,
    -9.915202805299841e+235,
    6.364129306223241e+236,
    6.364129306223241e+237,
    1.1547430305358546e+238,
    -3.012765990014054e+239,
    -3.0127659900140542e+240,
    -5.679971763165996e+241,
    7.122615947963324e+242,
    -6.5334776105746174e+243,
    7.122615947963324e+244,
    -1.6172839295009582e+245,
    -1.6172839295009584e+246,
    -4.414051890289529e+247,
    -6.651466258920385e+248,
    -3.071603269111015e+249,
    2.6561775145839772e+250,
    2.6561775145839774e+251,
    -4.675381888545613e+252,
    -4.675381888545613e+253,
    4.709014147460262e+254,
    -6.552261095746788e+255,
    5.459765830340733e+256,
    7.862171215558236e+257,
    4.01832259921023e+258,
    -5.2069140800249854e+259,
    -2.8678785109953724e+259,
    3.6493131320408215e+261,
    -5.797329227496039e+262,
    -3.27822459828621e+263,
    -3.2782245982862097e+264,
    -3.27822459828621e+265,
    4.460464822646387e+266,
    -7.921438250845768e+267,
    1.9840842079479558e+268,
    -3.2988611034086966e+269,
    -7.525217352494019e+270,
    -7.6304735395750355e+270,
    -6.172783352786716e+272,
    -6.172783352786716e+273,
    4.2139097649653716e+274,
    -1.3256598978357416e+275,
    7.53765156264604e+276,
    -6.64364677412481e+277,
    1.8651322279376996e+278,
    1.8651322279376996e+279,
    -1.765280146275638e+280,
    4.043379652465702e+281,
    -5.250476025520442e+282,
    -5.250476025520442e+283,
    -5.250476025520442e+284,
    -7.629703079084895e+285,
    -1.6176507678645645e+284,
    6.0746447494463536e+287,
    6.074644749446354e+288,
    -1.7216064596736455e+289,
    1.3968940239743542e+290,
    -1.0979063629440455e+291,
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A double exponent beyond this is past the limit however the mantissa falls.
constexpr double kExpClamp = 2e16;
// pow(10, 0.5), the fraction products with halves leave; the same double as
// std::pow gives (correctly rounded), for one library call less.
constexpr double kSqrt10 = 0x1.94c583ada5b53p+1;
// toFixed spells out at most this many integer digits; beyond, the exponent form.
constexpr int64_t kMaxFixedExponent = 100000;

#if defined(__wasm__)
// A double as hi + lo, each with at most 26 significant bits (lo may be
// negative), so that every product of two halves is exact. Bit arithmetic, not
// Veltkamp's multiply-and-subtract, which a contracting compiler could fuse.
struct Halves {
  double hi;
  double lo;
};

constexpr Halves halves(double v) {
  constexpr uint64_t kLow = (uint64_t{1} << 27) - 1;
  uint64_t bits = __builtin_bit_cast(uint64_t, v);
  double hi = __builtin_bit_cast(double, (bits + (uint64_t{1} << 26)) & ~kLow);
  return {hi, v - hi};
}

struct Pow10Halves {
  Halves h[309];
};

constexpr Pow10Halves kPow10Halves = [] {
  Pow10Halves t{};
  for (int k = 0; k < 309; ++k) t.h[k] = halves(kPow10[k]);
  return t;
}();
#endif

// x * 10^k - p exactly, for p that product rounded: std::fma(x, 10^k, -p).
// WebAssembly has no fused multiply-add and its library one is slow, so there
// it is Dekker's product of halves, except where a product of halves could
// overflow or drop bits below the subnormals.
double pow10ProductError(double x, int64_t k, double p) {
#if defined(__wasm__)
  double ap = std::fabs(p);
  if (ap < 0x1p1020 && (ap >= 0x1p-900 || p == 0)) {
    Halves a = halves(x);
    const Halves& b = kPow10Halves.h[k];
    return ((a.hi * b.hi - p) + a.hi * b.lo + a.lo * b.hi) + a.lo * b.lo;
  }
#endif
  return std::fma(x, kPow10[k], -p);
}

// x - q * 10^k exactly, for q the quotient x / 10^k rounded.
double pow10Remainder(double x, double q, int64_t k) {
#if defined(__wasm__)
  double qp = q * kPow10[k];
  return (x - qp) - pow10ProductError(q, k, qp);
#else
  return std::fma(-q, kPow10[k], x);
#endif
}

// x * 10^k and x / 10^k for |k| <= 308, as if the power were exact: the
// power's missing low part is folded in, so 1e200 scales to 1 and not 0.9999999999999998.
double timesPow10(double x, int64_t k) {
  double p = x * kPow10[k];
  if (k <= 22 || !std::isfinite(p)) return p;
  return p + (pow10ProductError(x, k, p) + x * kPow10Low[k]);
}

// (x + xLow) / 10^k, where xLow is a part of the dividend below x's precision.
double overPow10(double x, int64_t k, double xLow = 0) {
  double q = x / kPow10[k];
  if (k <= 22 && xLow == 0) return q;
  // Near the subnormals the correction would lose its bits: work 2^200 higher.
  double scale = 1;
  if (q != 0 && std::fabs(q) < 0x1p-900) {
    x *= 0x1p200;
    xLow *= 0x1p200;
    q = x / kPow10[k];
    scale = 0x1p-200;
  }
  double rest = pow10Remainder(x, q, k) + xLow - q * kPow10Low[k];
  return (q + rest / kPow10[k]) * scale;
}

// x / 10^k beyond the exact powers. Kept out of line, so scaleDown inlines.
__attribute__((noinline)) double scaleDownFar(double x, int64_t k) {
  if (k >= 0) {
    if (k <= 308) return overPow10(x, k);
    // Only toNumber goes here, for results near the subnormals: divide by the
    // exact 10^(k-308) first and carry that quotient's remainder along.
    int64_t j = k - 308;
    if (j > 22) return overPow10(overPow10(x, 308), j);
    double a = x / kPow10[j];
    double aLow = pow10Remainder(x, a, j) / kPow10[j];
    return overPow10(a, 308, aLow);
  }
  if (k >= -308) return timesPow10(x, -k);
  return timesPow10(timesPow10(x, 308), -k - 308);  // subnormal x only, so -k - 308 <= 16
}

// x / 10^k. Mantissas mostly move by a few places: those powers are exact and
// need no correction, so that case stays small enough to inline.
double scaleDown(double x, int64_t k) {
  if (k >= 0 && k <= 22) return x / kPow10[k];
  if (k < 0 && k >= -22) return x * kPow10[-k];
  return scaleDownFar(x, k);
}

// The double nearest to the decimal n / 10^k, for an integer n of at most 16
// digits. Beyond 10^308 the power takes two steps; trailing zeros of n, moved
// into it, usually spare the second.
double integerOverPow10(double n, int64_t k) {
  if (k > 308) {
    // Integer division, not fmod: compilers evaluate that call ahead of the
    // rare branch, and in WebAssembly it is a slow bit-by-bit loop.
    auto i = static_cast<int64_t>(n);
    while (k > 308 && i % 10 == 0) {
      i /= 10;
      --k;
    }
    n = static_cast<double>(i);
  }
  return scaleDown(n, k);
}

struct Parts {
  double m;
  int64_t k;
};

// Nearest integer, halves away from zero, for |v| below 2^62: a cast where
// std::round would be a library call.
double roundToInteger(double v) {
#if defined(__wasm__)
  // There trunc is one instruction, the casts a range check and two conversions.
  return __builtin_trunc(v + std::copysign(0.5, v));
#else
  return static_cast<double>(static_cast<int64_t>(v + std::copysign(0.5, v)));
#endif
}

// The powers of five isShortDecimal takes: 5^(14 - k) for k from -8 to 14.
constexpr std::array<uint64_t, 23> kPow5 = [] {
  std::array<uint64_t, 23> p{1};
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// Finite, non-zero x as m * 10^k with |m| in [1, 10), starting from a guess of
// k that may be one off either way.
Parts splitFrom(double x, int64_t k) {
  double m = scaleDown(x, k);
  if (std::fabs(m) >= 10) {
    ++k;
    m = scaleDown(x, k);
    // x sits just below a power of ten and both scalings rounded across it.
    if (std::fabs(m) < 1) m = std::copysign(1.0, x);
  } else if (std::fabs(m) < 1) {
    --k;
    m = scaleDown(x, k);
    if (std::fabs(m) >= 10) {
      m = std::copysign(1.0, x);
      ++k;
    }
  }
  // A double named by a short decimal (1e-307 lies a hair below 10^-307) gets
  // that decimal's mantissa, as long as it still names the same double.
  if (k >= -8 && k <= 14) {
    // Decided exactly. The 15 digits of m are then the decimal's, and a division by an
    // exact power of ten, rounded once, gives x back.
    if (!isShortDecimal(__builtin_bit_cast(uint64_t, x) & 0x7fffffffffffffff, 14 - k, kPow5[14 - k])) return {m, k};
    const double nice = roundToInteger(m * 1e14) / 1e14;
    if (nice == m) return {m, k};
    if (std::fabs(nice) >= 10) return {std::copysign(1.0, x), k + 1};
    return {nice, k};
  }
  const double scaled = m * 1e14;
  double digits = roundToInteger(scaled);
  // Where both scalings are single rounded operations (k up to 22; the exact test above
  // takes those to 14), such a decimal leaves m * 1e14 within 0.29 of its digits, so a
  // farther product is no such decimal.
  if (k > 14 && k <= 22 && std::fabs(scaled - digits) > 0.3) return {m, k};
  double nice = digits / 1e14;
  if (nice != m && integerOverPow10(digits, 14 - k) == x) {
    if (std::fabs(nice) >= 10) return {std::copysign(1.0, x), k + 1};
    return {nice, k};
  }
  return {m, k};
}

Parts split(double x) {
  uint64_t bits = __builtin_bit_cast(uint64_t, x);
  int64_t binary = static_cast<int64_t>((bits >> 52) & 0x7ff) - 1023;
  if (binary == -1023) binary = std::ilogb(x);  // subnormal
  // floor(binary * log10(2)), give or take one.
  return splitFrom(x, (binary * 78913) >> 18);
}

bool isIntegral(double x) { return std::floor(x) == x; }

// 10^x, out of line: inline, the compiler may call pow before the test that rules it out.
__attribute__((noinline)) double powerOfTen(double x) { return std::pow(10.0, x); }

std::string describe(std::string_view text) {
  constexpr size_t kShown = 200;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return "not a decimal number: \"" + shown + "\"";
}

}  // namespace

DecimalParseError::DecimalParseError(std::string_view text) : std::runtime_error(describe(text)) {}

Decimal::Decimal(double value) {
  if (value == 0) return;
  if (!std::isfinite(value)) {
    m_ = value;
    return;
  }
  Parts p = split(value);
  m_ = p.m;
  e_ = p.k;
}

Decimal Decimal::normalize(double mantissa, int64_t exponent) {
  if (mantissa == 0) return Decimal();
  if (!std::isfinite(mantissa)) return raw(mantissa, 0);
  double am = std::fabs(mantissa);
  if (am < 1 || am >= 10) {
    // Products and sums land within a factor of ten of the range.
    Parts p = am >= 10 && am < 100  ? splitFrom(mantissa, 1)
              : am >= 0.1 && am < 1 ? splitFrom(mantissa, -1)
                                    : split(mantissa);
    mantissa = p.m;
    exponent += p.k;
  }
  if (exponent > kExpLimit) return raw(std::copysign(kInf, mantissa), 0);
  if (exponent < -kExpLimit) return Decimal();
  return raw(mantissa, exponent);
}

Decimal Decimal::fromMantissaExponent(double mantissa, double exponent) {
  if (std::isnan(mantissa) || std::isnan(exponent)) return raw(kNaN, 0);
  if (mantissa == 0) return Decimal();
  if (!std::isfinite(mantissa)) return raw(mantissa, 0);
  if (exponent > kExpClamp) return raw(std::copysign(kInf, mantissa), 0);
  if (exponent < -kExpClamp) return Decimal();
  double whole = std::floor(exponent);
  double fraction = exponent - whole;
  if (fraction == 0.5) {
    mantissa *= kSqrt10;
  } else if (fraction != 0) {
    mantissa *= powerOfTen(fraction);
  }
  return normalize(mantissa, static_cast<int64_t>(whole));
}

Decimal Decimal::pow10(double power) {
  if (std::isnan(power)) return raw(kNaN, 0);
  return fromMantissaExponent(1, power);
}

Decimal Decimal::parse(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isAsciiSpace(text[begin])) ++begin;
  while (end > begin && isAsciiSpace(text[end - 1])) --end;
  std::string_view s = text.substr(begin, end - begin);
  if (s.empty()) throw DecimalParseError(text);

  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    ++i;
  }
  std::string_view body = s.substr(i);
  if (body == "Infinity") return raw(negative ? -kInf : kInf, 0);
  if (body == "NaN") return raw(kNaN, 0);

  // Enough significant digits to round the mantissa correctly; the rest only
  // shift the exponent.
  constexpr size_t kKeptDigits = 40;
  std::string digits;
  int64_t integerDigits = 0;  // integer-part digits from the first non-zero one
  int64_t leadingFractionZeros = 0;
  bool sawDigit = false;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (; i < s.size() && isDigit(s[i]); ++i) {
    sawDigit = true;
    if (digits.empty() && s[i] == '0') continue;
    if (digits.size() < kKeptDigits) digits += s[i];
    ++integerDigits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && isDigit(s[i]); ++i) {
      sawDigit = true;
      if (digits.empty() && s[i] == '0') {
        ++leadingFractionZeros;
        continue;
      }
      if (digits.size() < kKeptDigits) digits += s[i];
    }
  }
  if (!sawDigit) throw DecimalParseError(text);

  int64_t exponentPart = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      negativeExponent = s[i] == '-';
      ++i;
    }
    if (i >= s.size() || !isDigit(s[i])) throw DecimalParseError(text);
    for (; i < s.size() && isDigit(s[i]); ++i) {
      // Saturate: anything this large is past the exponent limit anyway.
      if (exponentPart < 100000000000000000) exponentPart = exponentPart * 10 + (s[i] - '0');
    }
    if (negativeExponent) exponentPart = -exponentPart;
  }
  if (i != s.size()) throw DecimalParseError(text);
  if (digits.empty()) return Decimal();

  // d.ddd…, at most kKeptDigits digits, read by fast_float (correctly rounded).
  char mantissaText[kKeptDigits + 2];
  size_t length = 0;
  mantissaText[length++] = digits[0];
  if (digits.size() > 1) {
    mantissaText[length++] = '.';
    digits.copy(mantissaText + length, digits.size() - 1, 1);
    length += digits.size() - 1;
  }
  double mantissa = 0;
  fast_float::from_chars(mantissaText, mantissaText + length, mantissa);
  int64_t firstDigitExponent = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
  return fromMantissaExponent(negative ? -mantissa : mantissa, static_cast<double>(firstDigitExponent + exponentPart));
}

namespace {

// The mantissa rounded to 15 or 16 significant digits, as an integer.
double significand(double m, int digits) {
  if (digits == 15) return roundToInteger(m * 1e14);  // below 2^53: the product is near exact
  double p = m * 1e15;
  double n = roundToInteger(p);
  double rest = (p - n) + pow10ProductError(m, 15, p);
  if (rest > 0.5) n += 1;
  if (rest < -0.5) n -= 1;
  return n;
}

}  // namespace

double Decimal::toNumber() const {
  if (!std::isfinite(m_)) return m_;
  if (m_ == 0) return 0;
  if (e_ > 308) return std::copysign(kInf, m_);
  if (e_ < -324) return 0;
  // A mantissa spelled by 15 digits (a parsed short text, an integer, or a
  // double such as 123.456 that split() gave its short mantissa) stands for
  // that decimal: those digits scaled by the power of ten, rounded once.
  double n = significand(m_, 15);
  if (n / 1e14 == m_) return integerOverPow10(n, 14 - e_);
  // Whether split(c) gives this mantissa and exponent, without the whole split: it does when
  // c scaled by this exponent is this mantissa (split lands on the same power, the scaling
  // being monotonic), unless its short-decimal rule turns c into the decimal of this
  // mantissa's 15 digits. That decimal is not this mantissa, and the rule can only fire for
  // the one double nearest it, which the filter of splitFrom lets through.
  const bool ruleMayFire = e_ < -8 || e_ > 22 || std::fabs(m_ * 1e14 - n) <= 0.3;
  const double shortDecimal = ruleMayFire ? integerOverPow10(n, 14 - e_) : kNaN;
  auto same = [this, shortDecimal](double c) {
    return c != 0 && std::isfinite(c) && scaleDown(c, e_) == m_ && c != shortDecimal;
  };
  // Otherwise a double that normalises back to this mantissa, preferring the
  // plain product, then the 16-digit reading (integers up to 2^53 need it).
  double r = scaleDown(m_, -e_);
  if (same(r)) return r;
  n = significand(m_, 16);
  if (n / 1e15 == m_) {
    double c = integerOverPow10(n, 15 - e_);
    if (same(c)) return c;
  }
  double up = std::nextafter(r, kInf);
  if (same(up)) return up;
  double down = std::nextafter(r, -kInf);
  if (same(down)) return down;
  return r;
}

Decimal Decimal::mulRare(double ma, int64_t ea, double mb, int64_t eb) {
  if (!std::isfinite(ma) || !std::isfinite(mb)) return raw(ma * mb, 0);
  if (ma == 0 || mb == 0) return Decimal();
  return normalize(ma * mb, ea + eb);
}

Decimal Decimal::addRare(double ma, int64_t ea, double mb, int64_t eb) {
  if (!std::isfinite(ma) || !std::isfinite(mb)) return raw(ma + mb, 0);
  if (ma == 0) return raw(mb, eb);
  if (mb == 0) return raw(ma, ea);
  if (ea < eb) {
    std::swap(ma, mb);
    std::swap(ea, eb);
  }
  const int64_t gap = ea - eb;
  if (gap > MAX_SIGNIFICANT_DIGITS) return raw(ma, ea);
  return normalize(ma + (gap == 0 ? mb : mb / kAlign[gap]), ea);
}

Decimal Decimal::div(const Decimal& other) const {
  if (!isFinite() || !other.isFinite() || other.m_ == 0) {
    if (isFinite() && !other.isNaN() && std::isinf(other.m_)) return Decimal();
    return raw(m_ / other.m_, 0);
  }
  if (m_ == 0) return Decimal();
  return normalize(m_ / other.m_, e_ - other.e_);
}

Decimal Decimal::neg() const { return raw(m_ == 0 ? 0.0 : -m_, e_); }

Decimal Decimal::abs() const { return raw(std::fabs(m_), e_); }

Decimal Decimal::pow(double power) const {
  if (power == 0) return Decimal(1);
  if (isNaN() || std::isnan(power)) return raw(kNaN, 0);
  if (m_ == 0) return power > 0 ? Decimal() : raw(kInf, 0);
  if (!isFinite()) return Decimal(std::pow(m_, power));
  bool negate = false;
  if (m_ < 0) {
    if (!isIntegral(power)) return raw(kNaN, 0);
    // Odd, as fmod(power, 2) != 0 says (true for infinities), but fmod is slow in WebAssembly.
    negate = !std::isfinite(power) || std::floor(power * 0.5) != power * 0.5;
  }
  double am = std::fabs(m_);
  double scale = static_cast<double>(e_) * power;  // log10 of 10^e raised
  // With |m| below 10 the mantissa's power fits a double while |power| < 300.
  double logMantissa = std::fabs(power) < 300 ? 0 : power * std::log10(am);
  Decimal result;
  if (std::fabs(logMantissa) < 300) {
    // The mantissa's power still fits a double: keeps small integer powers exact.
    result = fromMantissaExponent(std::pow(am, power), scale);
  } else {
    double whole = std::floor(scale) + std::floor(logMantissa);
    double fraction = (scale - std::floor(scale)) + (logMantissa - std::floor(logMantissa));
    result = fromMantissaExponent(std::pow(10.0, fraction), whole);
  }
  return negate ? result.neg() : result;
}

Decimal Decimal::exp() const {
  if (isNaN()) return *this;
  double x = toNumber();
  if (std::fabs(x) < 700) return Decimal(std::exp(x));
  return pow10(x * std::numbers::log10e);
}

Decimal Decimal::sqrt() const {
  if (m_ < 0) return raw(kNaN, 0);
  if (!isFinite() || m_ == 0) return *this;
  if (e_ % 2 == 0) return normalize(std::sqrt(m_), e_ / 2);
  return normalize(std::sqrt(m_ * 10), (e_ - 1) / 2);
}

double Decimal::log10Other() const {
  if (isNaN() || m_ < 0) return kNaN;
  if (m_ == 0) return -kInf;
  return kInf;
}

double Decimal::ln() const {
  if (isNaN() || m_ < 0) return kNaN;
  if (m_ == 0) return -kInf;
  if (!isFinite()) return kInf;
  return static_cast<double>(e_) * std::numbers::ln10 + std::log(m_);
}

double Decimal::log(double base) const { return ln() / std::log(base); }

// Exponents from 16 up leave no fraction the mantissa could carry; below 0 the
// magnitude is under 1, which a double may not even reach (1e-400).
Decimal Decimal::floor() const {
  if (!isFinite() || m_ == 0 || e_ >= 16) return *this;
  if (e_ < 0) return m_ > 0 ? Decimal() : Decimal(-1);
  return Decimal(std::floor(toNumber()));
}

Decimal Decimal::ceil() const {
  if (!isFinite() || m_ == 0 || e_ >= 16) return *this;
  if (e_ < 0) return m_ > 0 ? Decimal(1) : Decimal();
  return Decimal(std::ceil(toNumber()));
}

Decimal Decimal::round() const {
  if (!isFinite() || m_ == 0 || e_ >= 16) return *this;
  if (e_ < -1) return Decimal();
  double x = toNumber();
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1;
  return Decimal(r);
}

Decimal Decimal::trunc() const {
  if (!isFinite() || m_ == 0 || e_ >= 16) return *this;
  if (e_ < 0) return Decimal();
  return Decimal(std::trunc(toNumber()));
}

int Decimal::cmpNonFinite(const Decimal& other) const {
  if (isNaN() || other.isNaN()) return 0;
  // Every finite value sits between the two infinities.
  double a = isFinite() ? 0 : m_;
  double b = other.isFinite() ? 0 : other.m_;
  return a < b ? -1 : (a > b ? 1 : 0);
}

namespace {

// One append: std::string's per-character calls are not inlined in WebAssembly.
char* writeExponent(char* p, int64_t e) {
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  return js::writeUnsignedTo(p, e < 0 ? static_cast<uint64_t>(-e) : static_cast<uint64_t>(e));
}

void appendExponent(std::string& text, int64_t e) {
  char buf[24];
  text.append(buf, static_cast<size_t>(writeExponent(buf, e) - buf));
}

// The mantissa's own shortest digits followed by zeros up to e + 1 integer digits.
std::string paddedDigits(double m, int64_t e) {
  std::string text = js::numberToString(m);
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  const size_t integerDigits = static_cast<size_t>(e) + 1 + (m < 0 ? 1 : 0);
  if (text.size() < integerDigits) text.append(integerDigits - text.size(), '0');
  return text;
}

// String(x) of the double nearest the decimal n × 10^(e - 14), for an integer n of 15
// digits and e from -6 to 15. No two decimals of up to 15 significant digits round to
// the same double, so n without its trailing zeros is that double's shortest spelling:
// it is laid out here without forming the double or searching its digits.
char* writePlainDigits(char* p, uint64_t n, int64_t e) {
  char digits[24];
  const char* end = js::writeUnsignedTo(digits, n);
  while (end[-1] == '0') --end;
  const int count = static_cast<int>(end - digits);
  const int whole = static_cast<int>(e) + 1;  // digits before the point
  if (whole <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = whole; i < 0; ++i) *p++ = '0';
    std::memcpy(p, digits, static_cast<size_t>(count));
    return p + count;
  }
  if (count <= whole) {
    std::memcpy(p, digits, static_cast<size_t>(count));
    p += count;
    for (int i = count; i < whole; ++i) *p++ = '0';
    return p;
  }
  std::memcpy(p, digits, static_cast<size_t>(whole));
  p += whole;
  *p++ = '.';
  std::memcpy(p, digits + whole, static_cast<size_t>(count - whole));
  return p + (count - whole);
}

}  // namespace

std::string Decimal::toString() const {
  if (isNaN()) return "NaN";
  if (!isFinite()) return m_ > 0 ? "Infinity" : "-Infinity";
  if (m_ == 0) return "0";
  if (e_ > -7 && e_ < 16) {
    // The mantissa spelled by 15 digits: toNumber gives the double nearest them.
    const double n = roundToInteger(m_ * 1e14);
    if (n / 1e14 == m_) {
      char text[32];
      char* p = text;
      if (n < 0) *p++ = '-';
      return std::string(text, writePlainDigits(p, static_cast<uint64_t>(__builtin_fabs(n)), e_));
    }
    return js::numberToString(toNumber());
  }
  // The mantissa's own shortest digits, as in the exponent form: going through the
  // double m * 10^e would round once more, and a text read back and written again
  // would creep by one unit in its last digit every time.
  if (e_ >= 16 && e_ < 21) return paddedDigits(m_, e_);
  char text[64];  // the mantissa's 24 characters at most, "e+" and 16 digits
  return std::string(text, writeExponent(js::writeNumberTo(text, m_), e_));
}

std::string Decimal::toFixed(int places) const {
  if (!isFinite()) return toString();
  if (e_ < 21) return js::toFixed(toNumber(), places);
  // Spelling out a huge exponent would need as many bytes as it counts.
  if (e_ > kMaxFixedExponent) return toString();
  places = places < 0 ? 0 : (places > 100 ? 100 : places);
  std::string text = paddedDigits(m_, e_);
  if (places > 0) {
    text += '.';
    text.append(static_cast<size_t>(places), '0');
  }
  return text;
}

std::string Decimal::toExponential(int places) const {
  if (!isFinite()) return toString();
  if (e_ > -300 && e_ < 300) return js::toExponential(toNumber(), places);
  // The mantissa may round up to 10, which moves its own exponent to 1.
  std::string text = js::toExponential(m_, places);
  const size_t at = text.find('e');
  const int64_t carry = text[at + 2] == '1' ? 1 : 0;  // the mantissa's exponent: "e+0" or "e+1"
  text.resize(at);
  appendExponent(text, e_ + carry);
  return text;
}

Decimal Decimal::sumGeometricSeries(const Decimal& numItems, const Decimal& priceStart, const Decimal& priceRatio,
                                    const Decimal& currentOwned) {
  if (priceRatio == Decimal(1)) return priceStart * numItems;
  Decimal first = priceStart * priceRatio.pow(currentOwned.toNumber());
  return first * (Decimal(1) - priceRatio.pow(numItems.toNumber())) / (Decimal(1) - priceRatio);
}

namespace {

// The closed forms land a hair off an exact count; one step either way fixes it
// while counts are still whole doubles.
template <class Sum>
Decimal settleCount(double count, const Decimal& resources, Sum sum) {
  if (!(count >= 0) || count >= 9007199254740991.0) return Decimal(count);
  if (sum(count + 1) <= resources) return Decimal(count + 1);
  if (count > 0 && sum(count) > resources) return Decimal(count - 1);
  return Decimal(count);
}

}  // namespace

Decimal Decimal::affordGeometricSeries(const Decimal& resources, const Decimal& priceStart, const Decimal& priceRatio,
                                       const Decimal& currentOwned) {
  auto sum = [&](double n) { return sumGeometricSeries(n, priceStart, priceRatio, currentOwned); };
  if (priceRatio == Decimal(1)) {
    return settleCount((resources / priceStart).floor().toNumber(), resources, sum);
  }
  Decimal first = priceStart * priceRatio.pow(currentOwned.toNumber());
  double count = std::floor((resources / first * (priceRatio - 1) + 1).log10() / priceRatio.log10());
  return settleCount(count, resources, sum);
}

Decimal Decimal::sumArithmeticSeries(const Decimal& numItems, const Decimal& priceStart, const Decimal& priceAdd,
                                     const Decimal& currentOwned) {
  Decimal first = priceStart + currentOwned * priceAdd;
  return numItems / 2 * (first * 2 + (numItems - 1) * priceAdd);
}

Decimal Decimal::affordArithmeticSeries(const Decimal& resources, const Decimal& priceStart, const Decimal& priceAdd,
                                        const Decimal& currentOwned) {
  auto sum = [&](double n) { return sumArithmeticSeries(n, priceStart, priceAdd, currentOwned); };
  Decimal first = priceStart + currentOwned * priceAdd;
  if (priceAdd.sign() == 0) {
    return settleCount((resources / first).floor().toNumber(), resources, sum);
  }
  // Roots of (add/2) n^2 + b n - resources = 0.
  Decimal b = first - priceAdd / 2;
  Decimal root = (b * b + priceAdd * resources * 2).sqrt();
  // With b > 0, -b + root cancels; the equal form 2r / (b + root) does not.
  Decimal n = b.sign() > 0 ? resources * 2 / (b + root) : (root - b) / priceAdd;
  return settleCount(n.floor().toNumber(), resources, sum);
}

}  // namespace qwib
