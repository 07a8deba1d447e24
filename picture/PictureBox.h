#pragma once
// PictureBox: the control that holds a picture's bytes and shows the picture fitted
// into its client area. (Stub: holds the bytes, shows the background.)
#include "picture/ByteBlock.h"

#include <QFrame>

class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const ByteBlock& block);
    ByteBlock getPicture() const;

private:
    ByteBlock storedBytes;
};
