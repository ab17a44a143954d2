// Folder completion in the directory field: only folders are offered, hidden
// ones only once the part typed begins with a dot, each under its whole name.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/folder_completion.h"

namespace {

QStringList Offered(QLineEdit& edit, const QString& typed) {
    QCompleter* completer = edit.completer();
    // The folders are read on the model's own thread: a folder typed for
    // the first time is offered once it has been read, at the next keystroke.
    QTest::qWaitFor(
        [&] {
            edit.clear();
            QTest::keyClicks(&edit, typed);
            QTest::qWait(50);
            return completer->completionCount() > 0;
        },
        5000);
    QStringList offered;
    const QAbstractItemModel* model = completer->completionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        offered << model->index(row, 0).data().toString();
    }
    offered.sort();
    return offered;
}

TEST(FolderCompletion, OffersFoldersAndHiddenOnesOnlyAfterADot) {
    QTemporaryDir root;
    const QDir dir(root.path());
    // A name may start with U+FEFF, which Qt takes for a byte-order mark in bytes.
    const QString bom = QChar(0xFEFF) + QStringLiteral("bom");
    for (const QString& folder : {QStringLiteral("alpha"), QStringLiteral("beta"),
                                  QStringLiteral(".hidden"), QStringLiteral(".also"), bom}) {
        ASSERT_TRUE(dir.mkpath(folder));
    }
    QFile file(dir.filePath("afile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QLineEdit edit;
    SetUpFolderCompletion(edit);
    // As in the window: completion follows the folders read while the field
    // has the focus.
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    struct Case {
        QString typed;
        QStringList offered;
    };
    const QString base = root.path() + "/";
    for (const Case& c : {Case{base + "a", {"alpha"}}, Case{base, {"alpha", "beta", bom}},
                          Case{base + ".", {".also", ".hidden"}}, Case{base + ".h", {".hidden"}}}) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(Offered(edit, c.typed), c.offered);
    }
}

}  // namespace
