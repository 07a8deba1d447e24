/*
 * Draws a white background inside a one-pixel box frame; setPicture stores the bytes and schedules
 * a repaint, and getPicture hands them back.
 */
#include "picture/PictureBox.h"

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void PictureBox::setPicture(const ByteBlock& block) {
    storedBytes = block;
    update();
}

ByteBlock PictureBox::getPicture() const { return storedBytes; }
