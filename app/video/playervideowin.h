// The control that shows a video or a picture for the video study: the frame centred with its
// aspect ratio, our own timer for playing, and the owner's overlays drawn after each repaint.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "video/playervideo.h"

class TPlayerVideo_Win : public QWidget {
    Q_OBJECT
public:
    explicit TPlayerVideo_Win(QWidget* parent = nullptr);

    TPlayerVideo& Player() { return fPlayer; }
    void Play();
    void Pause();
    void Stop();

    // Overlays drawn after the frame.
    std::function<void(QPainter&)> OnPaint;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    TPlayerVideo fPlayer;
    QTimer fTimerLecture;
};
