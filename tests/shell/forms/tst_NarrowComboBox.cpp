// Narrow drop-down lists: the size Qt gives a box kept to a number of characters, whatever its
// items, without building the box's popup list before it is opened; plain ones stay plain for
// the start-up reset.

#include "shell/forms/NarrowComboBox.h"
#include "shell/forms/untControlParams.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QtTest>

class tst_NarrowComboBox : public QObject
{
    Q_OBJECT

    static QStringList items(int Kind)
    {
        switch (Kind) {
        case 1:
            return {QStringLiteral("НДС 20%"), QStringLiteral("Без НДС")};
        case 2:
            return {QStringLiteral("Отчет об изменении параметров регистрации ККТ в связи с заменой ФН"),
                    QStringLiteral("1")};
        default:
            return {};
        }
    }

private Q_SLOTS:
    // The same size as a box with Qt's policy for it, for short, long and no items, any font
    // size and both kinds of box.
    void sameSizeAsQtsPolicy_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("itemKind");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("wide");
        QTest::newRow("4 chars, short items") << 4 << 1 << 0 << false;
        QTest::newRow("6 chars, no items") << 6 << 0 << 0 << false;
        QTest::newRow("14 chars, long items, wide list") << 14 << 2 << 0 << true;
        QTest::newRow("20 chars, long items, large font") << 20 << 2 << 24 << false;
        QTest::newRow("16 chars, short items, small font, wide list") << 16 << 1 << 9 << true;
    }
    void sameSizeAsQtsPolicy()
    {
        QFETCH(int, characters);
        QFETCH(int, itemKind);
        QFETCH(int, pixelSize);
        QFETCH(bool, wide);
        QComboBox reference;
        reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        reference.setMinimumContentsLength(characters);
        std::unique_ptr<QComboBox> box;
        if (wide)
            box = std::make_unique<TNarrowWideComboBox>(characters, nullptr);
        else
            box = std::make_unique<TNarrowComboBox>(characters, nullptr);
        for (QComboBox *b : {&reference, box.get()})
            b->addItems(items(itemKind));
        QCOMPARE(box->sizeHint(), reference.sizeHint());
        // Its list is not built by being made and filled (Qt builds it on a change of font).
        QVERIFY(box->findChildren<QAbstractItemView *>().isEmpty());
        if (pixelSize) {
            for (QComboBox *b : {&reference, box.get()}) {
                QFont font = b->font();
                font.setPixelSize(pixelSize);
                b->setFont(font);
            }
        }
        QCOMPARE(box->sizeHint(), reference.sizeHint());
        QCOMPARE(box->minimumSizeHint(), reference.minimumSizeHint());
        // Long items do not widen it.
        if (itemKind == 2) {
            QComboBox plain;
            plain.addItems(items(itemKind));
            QVERIFY(box->sizeHint().width() < plain.sizeHint().width());
        }
        // Opened, it lists its items.
        if (box->count() > 0) {
            box->showPopup();
            QVERIFY(box->view()->isVisible());
            QCOMPARE(box->view()->model()->rowCount(), box->count());
            box->hidePopup();
        }
    }

    // The start-up reset chooses the first item of plain boxes only: a narrow plain box is
    // still plain, a narrow box with the wide list is not.
    void plainForTheStartReset()
    {
        QWidget form;
        auto *plain = new TNarrowComboBox(4, &form);
        auto *wide = new TNarrowWideComboBox(4, &form);
        for (QComboBox *box : {static_cast<QComboBox *>(plain), static_cast<QComboBox *>(wide)}) {
            box->addItems(items(1));
            box->setCurrentIndex(-1);
        }
        ResetComboBoxes(&form);
        QCOMPARE(plain->currentIndex(), 0);
        QCOMPARE(wide->currentIndex(), -1);
    }
};

QTEST_MAIN(tst_NarrowComboBox)
#include "tst_NarrowComboBox.moc"
