#include "KestrovaEngine/platform/TextEncoding.h"

#include <iterator>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::encoding {

bool isValidUtf8(std::string_view bytes) {
    return unicode::isValidUtf8(bytes);
}

std::string replacingInvalidUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return unicode::toUtf8(unicode::toUtf16(bytes));
}

void dropByteOrderMark(std::string& utf8) {
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        utf8.erase(0, 3);
    }
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

namespace {

// The Unicode encoding forms: in them a code unit that is no character (a lone surrogate, a
// value above U+10FFFF) spoils that character only, so it becomes U+FFFD as a bad UTF-8 byte
// does. In a legacy charset a byte it does not define means the charset is the wrong one.
bool isUnicodeForm(const char* canonicalName) {
    std::string_view name(canonicalName);
    return name.starts_with("UTF-16") || name.starts_with("UTF-32") || name.starts_with("UTF16") ||
           name.starts_with("UTF32");
}

} // namespace

std::optional<std::string> decodeAs(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(charset, &status),
                                                                 &ucnv_close);
    if (U_FAILURE(status) || !converter) {
        return std::nullopt;
    }
    const char* canonical = ucnv_getName(converter.get(), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    ucnv_setToUCallBack(converter.get(),
                        isUnicodeForm(canonical) ? UCNV_TO_U_CALLBACK_SUBSTITUTE
                                                 : UCNV_TO_U_CALLBACK_STOP,
                        nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Converted piece by piece into UTF-8, so a large file never has a UTF-16 copy of its own.
    // Room for twice the bytes (a legacy byte takes at most two UTF-8 bytes in most charsets):
    // growing past a tight reservation would copy the whole text while the old copy is still
    // held, and the part of the room never written is never made resident.
    std::string out;
    out.reserve(bytes.size() * 2);
    const char* source = bytes.data();
    const char* const sourceEnd = source + bytes.size();
    UChar buffer[16384];
    std::u16string carried; // a lead surrogate whose trail comes with the next piece
    for (;;) {
        UChar* target = buffer;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, buffer + std::size(buffer), &source, sourceEnd,
                       nullptr, true, &status);
        if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) {
            return std::nullopt;
        }
        carried.append(reinterpret_cast<const char16_t*>(buffer),
                       static_cast<std::size_t>(target - buffer));
        bool more = status == U_BUFFER_OVERFLOW_ERROR;
        std::size_t complete = carried.size();
        if (more && complete > 0 && U16_IS_LEAD(carried[complete - 1])) {
            --complete;
        }
        out += unicode::toUtf8(std::u16string_view(carried).substr(0, complete));
        carried.erase(0, complete);
        if (!more) {
            break;
        }
    }
    return out;
}

std::optional<std::string> decodeDetected(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status),
                                                                        &ucsdet_close);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || match == nullptr) {
        return std::nullopt;
    }
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || name == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> text = decodeAs(bytes, name);
    if (text) {
        dropByteOrderMark(*text);
    }
    return text;
}

} // namespace kestrova::encoding
