// The control change lock: a change made from code while locked reaches no
// handler, handlers come back on unlock, locks nest, and controls the lock
// does not handle are left alone.
#include "services/LockChangeCtrl_L.h"

#include <QtCore/QStringListModel>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class CtrlLockTest : public ::testing::Test {
protected:
    // CtrlLockStore is global. Clearing it here keeps a lock left by a failed test from upsetting
    // the next test's checks for a null store.
    void TearDown() override { CtrlLockDone(); }
};

TEST_F(CtrlLockTest, CheckBoxSetFromCodeReachesNoHandlerAndKeepsIt)
{
    QCheckBox Box("Single button mode");
    int Calls = 0;
    QObject::connect(&Box, &QCheckBox::toggled, [&Calls] { ++Calls; });
    CtrlLockChange(&Box);
    ASSERT_NE(CtrlLockStore, nullptr);
    // The state changes while locked and only the signal is held back. It is dropped, not queued,
    // so the count is still 0 after the unlock.
    Box.setChecked(true);
    CtrlUnlockChange(&Box);
    EXPECT_EQ(Calls, 0);
    EXPECT_TRUE(Box.isChecked());
    // The store exists only while a lock is held: created by the first lock, gone with the last
    // unlock.
    EXPECT_EQ(CtrlLockStore, nullptr);
    Box.setChecked(false);
    EXPECT_EQ(Calls, 1) << "the handler is back";
}

// Each handled class: a change made from code, counted by one of its signals.
struct TControlCase {
    const char *Name;
    std::function<std::unique_ptr<QWidget>(int &Calls)> Make;
    std::function<void(QWidget &)> Change;
};

// The lambda takes no arguments, so it fits signals of different signatures. It keeps a reference
// to Calls, which must therefore outlive the control.
template <typename W, typename Signal>
std::unique_ptr<QWidget> Counting(std::unique_ptr<W> Control, Signal Sig, int &Calls)
{
    QObject::connect(Control.get(), Sig, [&Calls] { ++Calls; });
    return Control;
}

TEST_F(CtrlLockTest, EveryHandledClassIsQuietWhileLocked)
{
    // A view does not own its model. The lambdas of the tree case hold the shared pointer, so the
    // model lasts as long as the cases do.
    auto Model = std::make_shared<QStringListModel>(QStringList{"a", "b", "c"});
    const TControlCase Cases[] = {
        {"list", [](int &C) {
             auto L = std::make_unique<QListWidget>();
             L->addItems({"a", "b"});
             return Counting(std::move(L), &QListWidget::currentRowChanged, C);
         },
         [](QWidget &W) { static_cast<QListWidget &>(W).setCurrentRow(1); }},
        {"table", [](int &C) { return Counting(std::make_unique<QTableWidget>(3, 3), &QTableWidget::currentCellChanged, C); },
         [](QWidget &W) { static_cast<QTableWidget &>(W).setCurrentCell(2, 1); }},
        {"edit", [](int &C) { return Counting(std::make_unique<QLineEdit>(), &QLineEdit::textChanged, C); },
         [](QWidget &W) { static_cast<QLineEdit &>(W).setText("x"); }},
        {"spin", [](int &C) { return Counting(std::make_unique<QSpinBox>(), &QSpinBox::valueChanged, C); },
         [](QWidget &W) { static_cast<QSpinBox &>(W).setValue(5); }},
        {"combo", [](int &C) {
             auto B = std::make_unique<QComboBox>();
             // The first item added makes index 0 current. That happens before the counter is
             // connected, and the later move to 1 is a real change.
             B->addItems({"a", "b"});
             return Counting(std::move(B), &QComboBox::currentIndexChanged, C);
         },
         [](QWidget &W) { static_cast<QComboBox &>(W).setCurrentIndex(1); }},
        {"slider", [](int &C) { return Counting(std::make_unique<QSlider>(), &QSlider::valueChanged, C); },
         [](QWidget &W) { static_cast<QSlider &>(W).setValue(7); }},
        {"tree view selection", [Model](int &C) {
             auto T = std::make_unique<QTreeView>();
             T->setModel(Model.get());
             // This signal comes from the selection model, a separate object. Blocking the view's
             // own signals would not silence it, so the lock has to cover the selection model as
             // well.
             QObject::connect(T->selectionModel(), &QItemSelectionModel::currentChanged, [&C] { ++C; });
             return std::unique_ptr<QWidget>(std::move(T));
         },
         [Model](QWidget &W) { static_cast<QTreeView &>(W).setCurrentIndex(Model->index(2)); }},
    };
    for (const TControlCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        int Calls = 0;
        // W is declared after Calls and so destroyed before it, which keeps the counter's
        // reference valid. The count is reset next so that only the change made under the lock
        // matters.
        const std::unique_ptr<QWidget> W = C.Make(Calls);
        Calls = 0;
        EXPECT_TRUE(CtrlLockHandles(W.get()));
        CtrlLockChange(W.get());
        C.Change(*W);
        CtrlUnlockChange(W.get());
        EXPECT_EQ(Calls, 0);
        EXPECT_FALSE(W->signalsBlocked());
        EXPECT_EQ(CtrlLockStore, nullptr);
    }
}

TEST_F(CtrlLockTest, OtherControlsAreLeftAlone)
{
    QRadioButton Radio;
    QPlainTextEdit Memo;
    for (QWidget *W : {static_cast<QWidget *>(&Radio), static_cast<QWidget *>(&Memo)}) {
        EXPECT_FALSE(CtrlLockHandles(W));
        CtrlLockChange(W);
        EXPECT_FALSE(W->signalsBlocked());
        EXPECT_EQ(CtrlLockStore, nullptr);
        // The test blocks the signals itself here. An unlock that simply unblocked would undo a
        // state the lock never set.
        W->blockSignals(true);
        CtrlUnlockChange(W);
        EXPECT_TRUE(W->signalsBlocked());
    }
}

TEST_F(CtrlLockTest, LocksOfTwoControlsAndOfOneControlTwice)
{
    QCheckBox A, B;
    CtrlLockChange(&A);
    CtrlLockChange(&B);
    EXPECT_EQ(CtrlLockStore->Count(), 2);
    // Unlocking is by control, not by last in, first out: A is freed while B stays blocked and the
    // store stays alive for it.
    CtrlUnlockChange(&A); // the other order
    EXPECT_FALSE(A.signalsBlocked());
    EXPECT_TRUE(B.signalsBlocked());
    ASSERT_NE(CtrlLockStore, nullptr);
    CtrlUnlockChange(&B);
    EXPECT_FALSE(B.signalsBlocked());
    EXPECT_EQ(CtrlLockStore, nullptr);

    // Nested: the inner unlock keeps the outer lock.
    CtrlLockChange(&A);
    CtrlLockChange(&A);
    CtrlUnlockChange(&A);
    EXPECT_TRUE(A.signalsBlocked());
    CtrlUnlockChange(&A);
    EXPECT_FALSE(A.signalsBlocked());

    // A control its owner keeps quiet stays quiet; unlocking what was never
    // locked changes nothing.
    B.blockSignals(true);
    CtrlLockChange(&B);
    // The unlock puts back the state found when locking, here blocked. The second unlock finds no
    // entry for B and must not touch it.
    CtrlUnlockChange(&B);
    EXPECT_TRUE(B.signalsBlocked());
    CtrlUnlockChange(&B);
    EXPECT_TRUE(B.signalsBlocked());
    CtrlUnlockChange(&A);
    EXPECT_FALSE(A.signalsBlocked());

    // A control that goes while locked leaves nothing behind.
    auto Gone = std::make_unique<QCheckBox>();
    CtrlLockChange(Gone.get());
    // The control dies while its lock is held. A is not locked at this point, so unlocking it only
    // shows that no entry for the dead control keeps the store alive.
    Gone.reset();
    CtrlUnlockChange(&A);
    EXPECT_EQ(CtrlLockStore, nullptr);
}

} // namespace
