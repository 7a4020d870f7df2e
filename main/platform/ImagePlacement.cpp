/*
 * Follows a page's content token by token to learn the size at which it draws each named image.
 * The decoded streams are first joined into one string; the walk then gathers operands until an
 * operator uses or drops them, keeping the current matrix through q, Q and cm. Each Do measures
 * that matrix and updates the result. Going past a bound, or an exception, gives no result rather
 * than a partial one.
 */
#include "ImagePlacement.h"

#include "PdfLimits.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Matrix = std::array<double, 6>;

// Applies m first and n second, for points written as row vectors, so the order of the arguments
// matters.
Matrix multiply(const Matrix& m, const Matrix& n) {
    return {m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3],        m[2] * n[0] + m[3] * n[2],
            m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

// Processor time of the calling thread alone: time spent waiting, or used by other threads, does
// not count.
std::chrono::nanoseconds threadProcessorTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The page's content streams, decoded and joined as the renderer reads them; none beyond the
// drawing-bytes budget or when a stream cannot be decoded.
std::optional<std::string> contentOf(QPDFPageObjectHelper& page) {
    std::string content;
    for (QPDFObjectHandle stream : page.getPageContents()) {
        // Keeps the last token of one stream from running into the first of the next: "q" and "Q"
        // would otherwise read as "qQ". The newline counts towards the budget.
        if (!content.empty()) content.push_back('\n');
        // Must come before the subtraction below, which leaves the next stream only the bytes that
        // remain.
        if (content.size() >= PdfLimits::drawingBytes) return std::nullopt;
        auto part = PdfLimits::decoded(stream, qpdf_dl_generalized, PdfLimits::drawingBytes - content.size());
        if (!part) return std::nullopt;
        content += *part;
    }
    return content;
}

// An operand as far as the operators followed here need it.
struct Operand {
    bool number = false;
    double value = 0;
    std::string name;
};

} // namespace

namespace ImagePlacement {

std::optional<Sizes> drawnSizes(QPDFPageObjectHelper& page, const BoundedDrawing::Limits& limits) {
    // Taken before the streams are decoded, so that work counts against the allowance too.
    const auto started = threadProcessorTime();
    const std::chrono::nanoseconds allowed = limits.processorTime;
    std::optional<std::string> content;
    try {
        content = contentOf(page);
    } catch (const std::exception&) {
    }
    if (!content) return std::nullopt;

    // The buffer only points into content, which must stay alive and unchanged while the tokenizer
    // reads.
    Buffer buffer(reinterpret_cast<unsigned char*>(content->data()), content->size());
    auto input = std::make_shared<BufferInputSource>("page content", &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    Sizes drawn;
    Matrix current{1, 0, 0, 1, 0, 0};
    std::vector<Matrix> saved;
    // Only the last few operands matter: no operator followed here takes more than six.
    std::vector<Operand> operands;
    bool tooMany = false;
    try {
        for (long tokens = 1;; ++tokens) {
            if (tokens % 4096 == 0 && threadProcessorTime() - started > allowed) return std::nullopt;
            const QPDFTokenizer::Token token = tokenizer.readToken(input, "page content", true);
            const auto type = token.getType();
            if (type == QPDFTokenizer::tt_eof) break;
            if (type != QPDFTokenizer::tt_word) {
                if (operands.size() < 6) {
                    Operand operand;
                    if (type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) {
                        const std::string& text = token.getValue();
                        const auto [end, error] =
                            std::from_chars(text.data(), text.data() + text.size(), operand.value);
                        // Text that does not parse, or is out of range, still takes its place as
                        // an operand but makes a cm ignore its matrix.
                        operand.number = error == std::errc() && std::isfinite(operand.value);
                    } else if (type == QPDFTokenizer::tt_name) {
                        operand.name = token.getValue();
                    }
                    operands.push_back(std::move(operand));
                } else {
                    // Remembers that operands were dropped; otherwise seven before a cm would pass
                    // for six.
                    tooMany = true;
                }
                continue;
            }
            const std::string& op = token.getValue();
            if (op == "q") {
                if (int(saved.size()) >= PdfLimits::nesting) return std::nullopt;
                saved.push_back(current);
            } else if (op == "Q") {
                // A Q without a matching q leaves the matrix as it is.
                if (!saved.empty()) {
                    current = saved.back();
                    saved.pop_back();
                }
            } else if (op == "cm" && operands.size() == 6 && !tooMany) {
                Matrix m{};
                bool numbers = true;
                for (size_t i = 0; i < 6; ++i) {
                    numbers = numbers && operands[i].number;
                    m[i] = operands[i].value;
                }
                // The new matrix goes first: 200 0 0 100 0 0 under a current scale of 2 gives 400
                // 0 0 200 0 0.
                if (numbers) current = multiply(m, current);
            } else if (op == "Do" && operands.size() == 1 && !tooMany && !operands[0].name.empty()) {
                // An image fills the unit square, so the lengths of its transformed sides are its
                // size, even when rotated: 0 200 -100 0 gives 200 by 100.
                const double width = std::hypot(current[0], current[1]);
                const double height = std::hypot(current[2], current[3]);
                auto& size = drawn[operands[0].name];
                // Each side keeps its own maximum: drawings of 100 by 10 and 10 by 100 give 100 by
                // 100.
                size = {std::max(size.first, width), std::max(size.second, height)};
            } else if (op == "ID") {
                // An image's data follows: read over it whole.
                tokenizer.expectInlineImage(input);
                tokenizer.readToken(input, "page content", true);
            }
            operands.clear();
            tooMany = false;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return drawn;
}

} // namespace ImagePlacement
