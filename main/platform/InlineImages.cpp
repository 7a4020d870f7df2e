#include "InlineImages.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

using Token = QPDFTokenizer::Token;

// A number as the renderer takes it: a real counts at its whole part, and a value past any
// sane size at the largest.
std::optional<long long> numberOf(const Token& token) {
    const std::string& text = token.getValue();
    if (token.getType() == QPDFTokenizer::tt_integer) {
        long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range)
            return text.starts_with('-') ? std::numeric_limits<long long>::min()
                                         : std::numeric_limits<long long>::max();
        if (error != std::errc()) return std::nullopt;
        return value;
    }
    if (token.getType() == QPDFTokenizer::tt_real) {
        const double value = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(value)) return std::nullopt;
        if (value >= 9e18) return std::numeric_limits<long long>::max();
        if (value <= -9e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(value);
    }
    return std::nullopt;
}

class Reader {
public:
    explicit Reader(std::string_view content)
        : buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())), content.size())
        , input(std::make_shared<BufferInputSource>("content stream", &buffer)) {
        tokenizer.allowEOF();
    }

    Token next() {
        const qpdf_offset_t before = input->tell();
        Token token = tokenizer.readToken(input, "content stream", true);
        // A damaged stretch gives a bad token; the reading goes on past it.
        if (token.getType() == QPDFTokenizer::tt_bad && input->tell() == before) input->seek(1, SEEK_CUR);
        return token;
    }

    // Reads what follows a token that opens an array or dictionary, up to where it closes.
    void skipNested() {
        for (int depth = 1; depth > 0;) {
            const Token token = next();
            switch (token.getType()) {
            case QPDFTokenizer::tt_array_open:
            case QPDFTokenizer::tt_dict_open:
                ++depth;
                break;
            case QPDFTokenizer::tt_array_close:
            case QPDFTokenizer::tt_dict_close:
                --depth;
                break;
            case QPDFTokenizer::tt_eof:
                return;
            default:
                break;
            }
        }
    }

    // One whole object where a value stands; its number when it is one.
    std::optional<long long> value(Token* read) {
        *read = next();
        const auto type = read->getType();
        if (type == QPDFTokenizer::tt_array_open || type == QPDFTokenizer::tt_dict_open) skipNested();
        return numberOf(*read);
    }

    // The dictionary between BI and ID, none when the stream ends first. Like the renderer, a
    // value is whatever object follows its key, even the word that would end the dictionary.
    std::optional<QPDFObjectHandle> dictionary() {
        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        for (;;) {
            Token key;
            value(&key);
            if (key.getType() == QPDFTokenizer::tt_eof) return std::nullopt;
            if (key.isWord("ID")) return dictionary;
            if (key.getType() != QPDFTokenizer::tt_name) continue;
            Token read;
            const std::optional<long long> number = value(&read);
            if (read.getType() == QPDFTokenizer::tt_eof) return std::nullopt;
            if (!number) continue;
            const std::string& name = key.getValue();
            QPDFObjectHandle earlier = dictionary.getKey(name);
            if (!earlier.isInteger() || earlier.getIntValue() < *number)
                dictionary.replaceKey(name, QPDFObjectHandle::newInteger(*number));
        }
    }

    // Passes over the image's data, up to its EI.
    void skipData() {
        // The one white-space character after ID belongs to neither.
        char separator = 0;
        input->read(&separator, 1);
        tokenizer.expectInlineImage(input);
        next();
    }

    Buffer buffer;
    std::shared_ptr<InputSource> input;
    QPDFTokenizer tokenizer;
};

} // namespace

namespace InlineImages {

bool each(std::string_view content, const std::function<bool(QPDFObjectHandle dictionary)>& visit) {
    // Without the word that begins one, the content holds no image: most pages are not read
    // through token by token.
    if (content.find("BI") == std::string_view::npos) return true;
    Reader reader(content);
    for (;;) {
        const Token token = reader.next();
        if (token.getType() == QPDFTokenizer::tt_eof) return true;
        if (!token.isWord("BI")) continue;
        const std::optional<QPDFObjectHandle> dictionary = reader.dictionary();
        if (!dictionary) return true;
        if (!visit(*dictionary)) return false;
        reader.skipData();
    }
}

} // namespace InlineImages
