#include "desk/qt/NumberEdit.h"

#include "desk/qt/Cp936.h"
#include "lookup/NormalizeIntegerText.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {
bool isTypedCharacterAccepted(QChar c) {
    return c.unicode() < 32 || c == u'-' || (c >= u'0' && c <= u'9');
}

QString acceptedCharacters(const QString& typed) {
    QString kept;
    for (const QChar c : typed)
        if (isTypedCharacterAccepted(c) && c.unicode() >= 32) kept += c;
    return kept;
}

// A key with Ctrl, Alt or Meta held is a shortcut, not typing (Ctrl+Alt stands for AltGr).
bool isShortcut(Qt::KeyboardModifiers held) {
    const bool ctrl = held & Qt::ControlModifier;
    const bool alt = held & Qt::AltModifier;
    return (ctrl || alt || (held & Qt::MetaModifier)) && !(ctrl && alt);
}

bool allAccepted(const QString& typed) {
    return std::all_of(typed.begin(), typed.end(), isTypedCharacterAccepted);
}

// QLineEdit draws its line this far below the top of its text area when aligned to the top.
constexpr int lineEditTopMargin = 1;
}  // namespace

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    // The selection stays but is not shown while the window is inactive.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(colours);
}

std::string NumberEdit::currentText() const { return toCp936(text()); }

void NumberEdit::normalize() {
    const std::string current = currentText();
    const std::string normalised = normalizeIntegerText(current);
    if (normalised == current) return;
    const int selectionBegin = hasSelectedText() ? selectionStart() : cursorPosition();
    setText(fromCp936(normalised));
    setCursorPosition(std::min(selectionBegin, static_cast<int>(text().size())));
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (isShortcut(event->modifiers()) || allAccepted(typed)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString kept = acceptedCharacters(typed);
    if (!kept.isEmpty() && !isReadOnly()) insert(kept);
    event->accept();
}

void NumberEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (allAccepted(committed)) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(acceptedCharacters(committed), event->replacementStart(),
                             event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    // A context menu of the box's own takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason) normalize();
    QLineEdit::focusOutEvent(event);
}

void NumberEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    centreTextLine();
}

void NumberEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        centreTextLine();
}

// The one text line sits in the middle of the area inside the border; the strips above
// and below belong to the frame. Its top moves down by half the spare height, rounded down.
void NumberEdit::centreTextLine() {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int spare = inside.height() - fontMetrics().height();
    const int top = std::max(0, spare / 2 - lineEditTopMargin);
    if (top != textMargins().top()) setTextMargins(0, top, 0, 0);
}
