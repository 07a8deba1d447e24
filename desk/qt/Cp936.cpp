/*
 * Converts between the program's code page 936 byte strings and Qt strings through a GB18030
 * codec. Both directions fall back to Latin-1 when Qt has no such codec.
 */
#include "desk/qt/Cp936.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

namespace {
constexpr const char* codePageName = "GB18030";

qsizetype checkedSize(std::string_view bytes) {
    // A length beyond qsizetype's range gives an empty view instead of a wrapped size.
    return bytes.size() > static_cast<size_t>(std::numeric_limits<qsizetype>::max())
               ? 0
               : static_cast<qsizetype>(bytes.size());
}
}  // namespace

QString fromCp936(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), checkedSize(bytes));
    QStringDecoder decoder(codePageName);
    if (!decoder.isValid()) return QString::fromLatin1(view);
    return decoder.decode(view);
}

std::string toCp936(QStringView text) {
    QStringEncoder encoder(codePageName);
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
