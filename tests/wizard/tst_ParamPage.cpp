// The page list: ownership, moving a page between lists, lookup by class.

#include "wizard/ParamPage.h"

#include <QPointer>
#include <QTest>

using namespace morwen;

namespace {

class PgA : public TParamPage
{
    Q_OBJECT
};
class PgB : public PgA
{
    Q_OBJECT
};

} // namespace

class TestParamPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownership()
    {
        auto *list = new TParamPages;
        TParamPages other;
        auto *a = new PgA;
        auto *b = new PgB;
        auto *a2 = new PgA;
        a->SetOwner(list);
        b->SetOwner(list);
        a2->SetOwner(list);
        QCOMPARE(list->Count(), 3);
        QCOMPARE(list->GetItem(1), b);
        QCOMPARE(list->GetItem(3), nullptr);
        QCOMPARE(list->GetItem(-1), nullptr);
        QCOMPARE(list->PageByClass(PageClass<PgA>()), a);
        QCOMPARE(list->PageByClass(PageClass<PgB>()), b);
        QCOMPARE(list->PageByClass(nullptr), nullptr);

        // Moving a page takes it out of its old list and appends it to the new one.
        a->SetOwner(&other);
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->PageByClass(PageClass<PgA>()), b);
        QCOMPARE(other.GetItem(0), a);
        QCOMPARE(a->Owner(), &other);

        // A destroyed page leaves its list.
        delete b;
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->GetItem(0), a2);

        // Destroying the list destroys its pages, not those of another list.
        QPointer<TParamPage> guard(a2);
        delete list;
        QVERIFY(guard.isNull());
        QCOMPARE(other.Count(), 1);
        a->SetOwner(nullptr);
        QCOMPARE(other.Count(), 0);
        QCOMPARE(a->Owner(), nullptr);
        delete a;
    }
};

QTEST_MAIN(TestParamPage)
#include "tst_ParamPage.moc"
