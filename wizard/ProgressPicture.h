#pragma once
// The animated "working" picture of the search pages: a ring of dots, one of them bright,
// turning while the picture is animated.

#include <QTimer>
#include <QWidget>

namespace morwen {

class TProgressPicture : public QWidget
{
    Q_OBJECT

public:
    explicit TProgressPicture(QWidget *parent = nullptr);

    void SetAnimate(bool AAnimate);
    bool Animate() const { return FTimer.isActive(); }
    int Frame() const { return FFrame; }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kDots = 12;
    QTimer FTimer;
    int FFrame = 0;
};

} // namespace morwen
