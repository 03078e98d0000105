/*
 * Holds the fixed tables that describe the main window's commands, menu bar and toolbar. Each
 * command row pairs a frmMain method with the button, toolbar place and menu item that start it.
 * The three tables depend on each other: a row names its menu by the title's object name, and the
 * spacers take the toolbar places that no command claims. Each table is built at its first call
 * and shared by reference afterwards.
 */
#include "shell/maincommands.h"

#include "shell/frmmain.h"

// The commands of the main window, each with the controls that start it.
const std::vector<MainCommand> &frmMain::commandTable()
{
    using G = CommandGroup;
    // Every call in a chain returns a changed copy, so only the end of the chain lands in the
    // table. Row order and menu place are independent: clearText comes first here, so cmdClear is
    // made first, yet its item has place 3 under mnuRMakeS, below makeText at place 1. Moving a
    // row therefore changes the Tab order but not the menu. Renaming mnuSourceS8 would lose its
    // remembered check mark, which is stored under that name.
    static const std::vector<MainCommand> table{
        MainCommand(&frmMain::clearText, G::Text)
            .withButton("cmdClear", "文章ｸﾘｱ(&C)", 0, &frmMain::cmdClear)
            .withToolbarButton(1, 1, "作成した文章をｸﾘｱ")
            .inMenu("mnuRMakeS", 3, "mnuMakes3", "ｸﾘｱ(&C)").afterSeparator("mnuMakes2"),
        MainCommand(&frmMain::saveText, G::Text)
            .withButton("cmdSave", "文章保存(&S)", 0, &frmMain::cmdSave)
            .withToolbarButton(2, 2, "作成した文章を保存")
            .inMenu("mnuRMakeS", 4, "mnuMakes4", "保存(&S)"),
        MainCommand(&frmMain::makeText, G::Source)
            .withButton("cmdRun", "文章作成(&M)", 0, &frmMain::cmdRun)
            .withToolbarButton(3, 3, "文章作成")
            .inMenu("mnuRMakeS", 1, "mnuMakes1", "作成(&M)"),
        MainCommand(&frmMain::showCopies, G::Source)
            .inMenu("mnuRMakeS", 5, "mnuShowCopies", "元文章と同じ部分を表示(&D)").afterSeparator("mnuShowCopiesLine"),
        MainCommand(&frmMain::readFromFile, G::Free)
            .withButton("cmdRead", "ﾌｧｲﾙから(&A)", 1, &frmMain::cmdRead)
            .withToolbarButton(5, 4, "元文章をファイルから読み込み")
            .inMenu("mnuRSourceS", 1, "mnuSourceS1", "ﾌｧｲﾙから読み込み(&A)"),
        MainCommand(&frmMain::readFromFolder, G::Free)
            .inMenu("mnuRSourceS", 2, "mnuSourceFolder", "フォルダから(&F)..."),
        MainCommand(&frmMain::readFromClipboard, G::Free)
            .withButton("cmdClipBoard", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから(&B)", 1, &frmMain::cmdClipBoard)
            .withToolbarButton(6, 5, "元文章をクリップボードから読み込み")
            .inMenu("mnuRSourceS", 3, "mnuSourceS2", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み(&B)"),
        MainCommand(&frmMain::confirmAndInitSource, G::Source)
            .withButton("cmdInit", "初期化(&I)", 1, &frmMain::cmdInit)
            .inMenu("mnuRSourceS", 5, "mnuSourceS4", "初期化(&I)").afterSeparator("mnuSourceS3"),
        MainCommand(&frmMain::openSettings, G::Free)
            .withButton("cmdOption", "設定(&O)", 1, &frmMain::cmdOption)
            .withToolbarButton(8, 6, "設定")
            .inMenu("mnuOption", 1, "mnuOptionS", "設定(&O)"),
        MainCommand(&frmMain::chooseLimitedModel, G::Free)
            .inMenu("mnuOption", 3, "mnuModelLimited", "文字単位・上限あり(&S)").afterSeparator("mnuModelLine")
            .asChoiceOf("mnuModel"),
        MainCommand(&frmMain::chooseWideModel, G::Free)
            .inMenu("mnuOption", 4, "mnuModelWide", "文字単位・上限なし(&W)").asChoiceOf("mnuModel"),
        MainCommand(&frmMain::chooseMorphemeModel, G::Free)
            .inMenu("mnuOption", 5, "mnuModelMorpheme", "形態素単位・上限なし(&M)").asChoiceOf("mnuModel"),
        MainCommand(&frmMain::showViewer, G::Source)
            .inMenu("mnuRSourceS", 7, "mnuSourceS6", "状態遷移ﾋﾞｭｰｱ(&V)").afterSeparator("mnuSourceS5"),
        MainCommand(&frmMain::rememberAozoraNotation, G::Free)
            .inMenu("mnuRSourceS", 9, "mnuSourceS8", "青空文庫の注記を除く(&N)").afterSeparator("mnuSourceS7")
            .asCheckItem(),
        MainCommand(&frmMain::showHelpContents, G::Free)
            .withToolbarButton(10, 7, "ヘルプ")
            .inMenu("mnuRhelp", 1, "mnuHelp1", "目次").withKey(Qt::Key_F1),
        MainCommand(&frmMain::showVersion, G::Free)
            .inMenu("mnuRhelp", 3, "mnuHelp3", "ﾊﾞｰｼﾞｮﾝ情報(&A)").afterSeparator("mnuHelp2"),
        MainCommand(&frmMain::openModelFromDialog, G::Free)
            .inMenu("mnuFile", 1, "mnuOpenModel", "学習データを開く(&L)..."),
        MainCommand(&frmMain::saveModel, G::Source)
            .inMenu("mnuFile", 2, "mnuSaveModel", "学習データを保存(&D)..."),
        MainCommand(&frmMain::endProgram, G::Free)
            .inMenu("mnuFile", 3, "mnuEnd", "終了(&X)").afterSeparator("mnuFileSeparator"),
    };
    return table;
}

// The names here must match the first argument of inMenu in commandTable letter for letter; a
// command for a new menu needs its title added here as well.
const std::vector<MenuTitle> &frmMain::menuTitles()
{
    // Name first, then caption: both are plain strings, so the compiler would accept them swapped.
    static const std::vector<MenuTitle> titles{
        {"mnuFile", "ﾌｧｲﾙ(&F)"},  {"mnuRMakeS", "作成文章(&N)"}, {"mnuRSourceS", "元文章(&U)"},
        {"mnuOption", "設定(&O)"}, {"mnuRhelp", "ﾍﾙﾌﾟ(&H)"},
    };
    return titles;
}

// Commands take toolbar places 1, 2, 3, 5, 6, 8 and 10; these entries fill 4, 7 and 9, so each of
// the kToolbarButtons places is used once. Moving a toolbar button means adjusting both tables.
const std::vector<ToolbarSpacer> &frmMain::toolbarSpacers()
{
    // Place 4 is an empty gap; 7 and 9 are separator lines.
    static const std::vector<ToolbarSpacer> spacers{{4, true}, {7, false}, {9, false}};
    return spacers;
}
