#pragma once
// NumberEdit: a one-line edit box for integer entry. Typing takes only the minus sign
// and digits (pasting is not filtered); when the box loses the focus its text is
// normalised with normalizeIntegerText.
#include <QLineEdit>

#include <string>

class NumberEdit : public QLineEdit {
public:
    explicit NumberEdit(QWidget* parent);

    // The whole current text, as code page 936 bytes.
    std::string currentText() const;

    // Replaces the text by its normalised form, unless that is the text already.
    void normalize();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void centreTextLine();
};
