#pragma once

#include "Utilities/FlagStringConvertor.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every vocabulary of the definition files is written once, as an X-macro list of its names in
// index order. The list yields the enumerators the code uses, the name table the flag-string
// convertor registers and the count, so the three cannot drift apart. Entries may carry more
// arguments after the name (attributes of the entry); these helpers look at the name only.
#define SKY_VOCABULARY_INDEX(name, ...) name,
#define SKY_VOCABULARY_BIT(name, ...) name = uint64_t(1) << Index::name,
#define SKY_VOCABULARY_NAME(name, ...) #name,

// Names that stand for bits: Type::Index::<name> is the bit's position, Type::<name> its value.
#define SKY_BIT_VOCABULARY(Type, LIST)                                                                       \
    namespace Type                                                                                           \
    {                                                                                                        \
    namespace Index                                                                                          \
    {                                                                                                        \
    enum : uint32_t                                                                                          \
    {                                                                                                        \
        LIST(SKY_VOCABULARY_INDEX) Count                                                                     \
    };                                                                                                       \
    }                                                                                                        \
    enum : uint64_t                                                                                          \
    {                                                                                                        \
        LIST(SKY_VOCABULARY_BIT)                                                                             \
    };                                                                                                       \
    inline constexpr uint32_t Count = Index::Count;                                                          \
    inline constexpr int32_t Kind = CFlagStringConvertor::CATEGORY_BITS;                                     \
    inline constexpr const char* Names[Count] = {LIST(SKY_VOCABULARY_NAME)};                                 \
    static_assert(Count <= CFlagStringConvertor::MaxBitNames);                                               \
    }

// Names that stand for their index: Type::<name> is the index.
#define SKY_INDEX_VOCABULARY(Type, LIST)                                                                     \
    namespace Type                                                                                           \
    {                                                                                                        \
    enum : uint32_t                                                                                          \
    {                                                                                                        \
        LIST(SKY_VOCABULARY_INDEX) Count                                                                     \
    };                                                                                                       \
    inline constexpr int32_t Kind = CFlagStringConvertor::CATEGORY_INDEX;                                    \
    inline constexpr const char* Names[Count] = {LIST(SKY_VOCABULARY_NAME)};                                 \
    }

// Registers a name table as a category of the convertor.
template <size_t N>
void AddVocabulary(CFlagStringConvertor& convertor, uint32_t category, const char* const (&names)[N],
                   int32_t kind)
{
    convertor.AddCategory(category, names, static_cast<uint32_t>(N), kind);
}

// The name of a one-bit value in a bit vocabulary; null for 0, for several bits and past the names.
template <size_t N> const char* NameOfBit(const char* const (&names)[N], uint64_t value)
{
    if (!std::has_single_bit(value))
        return nullptr;
    const size_t index = static_cast<size_t>(std::countr_zero(value));
    return index < N ? names[index] : nullptr;
}

// The bit a name stands for in a bit vocabulary; 0 for a name it lacks.
template <size_t N> uint64_t BitOfName(const char* const (&names)[N], std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return uint64_t(1) << i;
    return 0;
}
