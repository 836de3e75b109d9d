// Two batches side by side as one lane. The chain is one long dependency per
// channel: a batch waits on each step's latency with little else to issue, so
// the fast path grades two batches at once, each operation made on both halves
// in turn, and the core overlaps them. Every operation is the batch's own on
// each half, so a pixel gets the same bits as in a single batch.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernel/lane.h"

// B can be a mask or an integer batch as well as a batch of floats. Template deduction never goes
// through the scalar constructor, which is why the operators below need scalar overloads of their
// own.
template <class B>
struct KHTwice {
    B lo, hi;
    // Leaves each half as B's default does, so with a plain float as B both are indeterminate
    // until assigned.
    KHTwice() = default;
    KHTwice(const B& l, const B& h) : lo(l), hi(h) {}
    // A value the lanes share, as a batch takes it.
    template <class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>
    KHTwice(S s) : lo(s), hi(s) {}
};

// A const or reference type falls to this primary template and gives false, even for a pair, so
// strip those before asking.
template <class T>
inline constexpr bool kh_is_twice = false;
template <class B>
inline constexpr bool kh_is_twice<KHTwice<B>> = true;

// Mask and integer types of a pair are pairs again, so they split into halves the same way as the
// values they go with.
template <class B>
struct KHLaneTypes<KHTwice<B>> {
    using Mask = KHTwice<typename KHLaneTypes<B>::Mask>;
    using Int = KHTwice<typename KHLaneTypes<B>::Int>;
    using Uint = KHTwice<typename KHLaneTypes<B>::Uint>;
};

// Both halves through f, as a pair of whatever f gives.
template <class F, class B>
[[gnu::always_inline]] inline auto kh_twice_map(F f, const KHTwice<B>& a) {
    // The pair's type follows f's result, so a comparison of values can give a pair of masks.
    // Braces evaluate left to right: f runs on lo, then on hi.
    return KHTwice<decltype(f(a.lo))>{f(a.lo), f(a.hi)};
}
template <class F, class B, class C>
[[gnu::always_inline]] inline auto kh_twice_map(F f, const KHTwice<B>& a, const KHTwice<C>& b) {
    return KHTwice<decltype(f(a.lo, b.lo))>{f(a.lo, b.lo), f(a.hi, b.hi)};
}

// The scalar forms keep the operand order, which matters for -, / and the comparisons: 1 - {2, 5}
// is {-1, -4}. The && and || made here are function calls, so both operands are evaluated in full
// and the left one cannot guard the right.
#define KH_TWICE_OPERATOR(op)                                                                     \
    template <class B, class C>                                                                   \
    [[gnu::always_inline]] inline auto operator op(const KHTwice<B>& a, const KHTwice<C>& b) {   \
        return kh_twice_map([](const B& x, const C& y) { return x op y; }, a, b);                 \
    }                                                                                             \
    template <class B, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>               \
    [[gnu::always_inline]] inline auto operator op(const KHTwice<B>& a, S s) {                    \
        return kh_twice_map([s](const B& x) { return x op s; }, a);                               \
    }                                                                                             \
    template <class B, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>               \
    [[gnu::always_inline]] inline auto operator op(S s, const KHTwice<B>& a) {                    \
        return kh_twice_map([s](const B& x) { return s op x; }, a);                               \
    }
KH_TWICE_OPERATOR(+)
KH_TWICE_OPERATOR(-)
KH_TWICE_OPERATOR(*)
KH_TWICE_OPERATOR(/)
KH_TWICE_OPERATOR(&)
KH_TWICE_OPERATOR(|)
KH_TWICE_OPERATOR(^)
KH_TWICE_OPERATOR(&&)
KH_TWICE_OPERATOR(||)
KH_TWICE_OPERATOR(==)
KH_TWICE_OPERATOR(!=)
KH_TWICE_OPERATOR(<)
KH_TWICE_OPERATOR(<=)
KH_TWICE_OPERATOR(>)
KH_TWICE_OPERATOR(>=)
#undef KH_TWICE_OPERATOR

template <class B>
[[gnu::always_inline]] inline KHTwice<B> operator-(const KHTwice<B>& a) { return {-a.lo, -a.hi}; }
template <class B>
[[gnu::always_inline]] inline auto operator!(const KHTwice<B>& a) {
    return kh_twice_map([](const B& x) { return !x; }, a);
}
template <class B>
[[gnu::always_inline]] inline KHTwice<B> operator~(const KHTwice<B>& a) { return {~a.lo, ~a.hi}; }
template <class B>
[[gnu::always_inline]] inline KHTwice<B> operator<<(const KHTwice<B>& a, int32_t s) { return {a.lo << s, a.hi << s}; }
template <class B>
[[gnu::always_inline]] inline KHTwice<B> operator>>(const KHTwice<B>& a, int32_t s) { return {a.lo >> s, a.hi >> s}; }

// M is deduced apart from B, since a mask's type may differ from the values it picks. Both a and b
// are computed before the call, and a plain number for either fails to deduce: wrap it in
// KHTwice<B> first.
template <class M, class B>
[[gnu::always_inline]] inline KHTwice<B> kh_select(const KHTwice<M>& m, const KHTwice<B>& a, const KHTwice<B>& b) {
    return {kh_select(m.lo, a.lo, b.lo), kh_select(m.hi, a.hi, b.hi)};
}
// One answer for both halves: a branch taken because of a lane in lo also runs for hi, so the code
// inside must still select by mask.
template <class M>
[[gnu::always_inline]] inline bool kh_any(const KHTwice<M>& m) { return kh_any(m.lo) || kh_any(m.hi); }
// A single unset lane in either half makes this false, so a shortcut taken on it holds for the
// whole pair.
template <class M>
[[gnu::always_inline]] inline bool kh_all(const KHTwice<M>& m) { return kh_all(m.lo) && kh_all(m.hi); }

// The lane functions of one argument, of two, and of a lane and a constant.
#define KH_TWICE_UNARY(name)                                                  \
    template <class B>                                                        \
    [[gnu::always_inline]] inline auto name(const KHTwice<B>& v) {           \
        return kh_twice_map([](const B& x) { return name(x); }, v);           \
    }
#define KH_TWICE_BINARY(name)                                                              \
    template <class B>                                                                     \
    [[gnu::always_inline]] inline auto name(const KHTwice<B>& a, const KHTwice<B>& b) {   \
        return kh_twice_map([](const B& x, const B& y) { return name(x, y); }, a, b);      \
    }
// A float cannot deduce to KHTwice<B>, so kh_pow can come from both this macro and the binary one
// without a clash. The binary form needs two pairs of the same B.
#define KH_TWICE_WITH_FLOAT(name)                                           \
    template <class B>                                                      \
    [[gnu::always_inline]] inline auto name(const KHTwice<B>& v, float c) { \
        return kh_twice_map([c](const B& x) { return name(x, c); }, v);     \
    }
KH_TWICE_UNARY(kh_isnan)
KH_TWICE_UNARY(kh_abs)
KH_TWICE_UNARY(kh_floor)
KH_TWICE_UNARY(kh_round)
KH_TWICE_UNARY(kh_sqrt)
KH_TWICE_UNARY(kh_exp)
KH_TWICE_UNARY(kh_exp2)
KH_TWICE_UNARY(kh_log2)
KH_TWICE_UNARY(kh_sin)
KH_TWICE_UNARY(kh_cos)
KH_TWICE_UNARY(kh_trunc)
KH_TWICE_UNARY(kh_to_float)
KH_TWICE_UNARY(kh_to_uint)
KH_TWICE_UNARY(kh_int_mask)
KH_TWICE_UNARY(kh_pow_base)
KH_TWICE_BINARY(kh_copysign)
KH_TWICE_BINARY(kh_fmax)
KH_TWICE_BINARY(kh_fmin)
KH_TWICE_BINARY(kh_max)
KH_TWICE_BINARY(kh_min)
KH_TWICE_BINARY(kh_pow)
KH_TWICE_WITH_FLOAT(kh_pow)
KH_TWICE_WITH_FLOAT(kh_pow_pos)
KH_TWICE_WITH_FLOAT(kh_div)
KH_TWICE_WITH_FLOAT(kh_fmod)
// Each half with its own columns.
template <class C, class F, class B>
[[gnu::always_inline]] inline void kh_at_column_and_next(const KHTwice<C>& column, F f, KHTwice<B>& here,
                                                         KHTwice<B>& next) {
    // The halves' columns need not be related, so hi is worked out by a call of its own and not
    // from lo's result.
    kh_at_column_and_next(column.lo, f, here.lo, next.lo);
    kh_at_column_and_next(column.hi, f, here.hi, next.hi);
}
#undef KH_TWICE_UNARY
#undef KH_TWICE_BINARY
#undef KH_TWICE_WITH_FLOAT

template <class I>
[[gnu::always_inline]] inline auto kh_gather(const float* base, const KHTwice<I>& index) {
    return kh_twice_map([base](const I& i) { return kh_gather(base, i); }, index);
}
// As in kh_gather, base is passed to both halves unadvanced.
template <class I>
[[gnu::always_inline]] inline auto kh_lookup4(const float* base, const KHTwice<I>& index) {
    return kh_twice_map([base](const I& i) { return kh_lookup4(base, i); }, index);
}
