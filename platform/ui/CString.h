#pragma once

// The dialogs' text: UTF-16 code units, compared exactly, on every platform. Conversions to
// a toolkit's own string type live on that toolkit's side of the kit, never here.

#include <compare>
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace parvex {

class CString {
public:
    CString() = default;
    // UTF-8, as the sources' literals are; a byte that is not UTF-8 becomes U+FFFD.
    CString(const char* utf8) : units_(FromUtf8Units(utf8)) {}
    CString(const char16_t* units) : units_(units) {}
    CString(std::u16string units) : units_(std::move(units)) {}
    CString(std::u16string_view units) : units_(units) {}
    // From a toolkit's string that gives its UTF-16 units (Qt's), and back explicitly: the Qt
    // side and its tests hand texts over without this header naming the toolkit.
    template <class Text>
    requires requires(const Text& text) {
        { text.toStdU16String() } -> std::same_as<std::u16string>;
    }
    CString(const Text& text) : units_(text.toStdU16String()) {}
    template <class Text>
    requires requires {
        { Text::fromStdU16String(std::u16string()) } -> std::same_as<Text>;
    }
    explicit operator Text() const { return Text::fromStdU16String(units_); }
#ifdef _WIN32
    CString(const wchar_t* units) : units_(reinterpret_cast<const char16_t*>(units)) {}
    const wchar_t* GetWide() const {
        return reinterpret_cast<const wchar_t*>(units_.c_str());
    }
#endif

    static CString FromUtf8(std::string_view utf8);
    // UTF-8; an unpaired surrogate becomes U+FFFD (names cross with ToNative, never this).
    std::string ToUtf8() const;

    bool IsEmpty() const {
        return units_.empty();
    }
    int GetLength() const {
        return static_cast<int>(units_.size());
    }
    void Empty() {
        units_.clear();
    }
    const char16_t* GetString() const {
        return units_.c_str();
    }
    const std::u16string& Units() const {
        return units_;
    }
    char16_t operator[](int index) const {
        return units_[static_cast<std::size_t>(index)];
    }

    // The leading `count` units, or the rest from `first`.
    CString Left(int count) const;
    CString Mid(int first) const;
    // The index of the first `unit` at or after `start`, or -1.
    int Find(char16_t unit, int start = 0) const;

    // printf-style, with the format and any %s arguments in UTF-8.
    static CString Format(const char* format, ...)
#if defined(__MINGW32__)
        // MinGW's C++ runtime formats as C99 says (%zu, %lld), not as msvcrt does.
        __attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    CString& operator+=(const CString& other) {
        units_ += other.units_;
        return *this;
    }
    friend CString operator+(CString left, const CString& right) {
        return left += right;
    }
    friend bool operator==(const CString&, const CString&) = default;
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
        return a.units_ <=> b.units_;
    }

private:
    static std::u16string FromUtf8Units(std::string_view utf8);
    std::u16string units_;
};

// An ordered list of strings: emptied, appended to at its end, walked from head to tail.
using CStringList = std::vector<CString>;

}  // namespace parvex
