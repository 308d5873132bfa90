#pragma once

#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

// a + b held to the range of T, for counts and currencies that must never wrap round.
template <std::integral T> constexpr T SaturatingAdd(T a, T b)
{
    using Limits = std::numeric_limits<T>;
    if (b > 0 && a > Limits::max() - b)
        return Limits::max();
    if constexpr (std::is_signed_v<T>)
        if (b < 0 && a < Limits::min() - b)
            return Limits::min();
    return static_cast<T>(a + b);
}

// A wider integer held to the range of T.
template <std::integral T, std::integral W> constexpr T SaturatingCast(W value)
{
    if (std::cmp_less(value, std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (std::cmp_greater(value, std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// A float truncated toward zero and held to the range of T; NaN gives 0. A plain cast of a float
// outside the range is undefined.
template <std::integral T, std::floating_point F> constexpr T SaturatingTruncate(F value)
{
    if (!(value == value))
        return 0;
    if (value <= static_cast<F>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= static_cast<F>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}
