/*
 * Holds the static data from which the main window's buttons, menus and toolbar are made. Each
 * command row ties one member function to the controls that start it and to the group that
 * switches them on and off. The tables are members of frmMain because the rows take the addresses
 * of its private commands and button fields. Commands and spacers share one numbering of toolbar
 * places, so a change to one may need a change to the other.
 */
#include "shell/maincommands.h"

#include "shell/frmmain.h"

// The commands of the main window. Columns: command; button, caption,
// panel, member; toolbar index, picture, tooltip; menu, item, caption,
// place, separator before it, key; group; check item.
const std::vector<MainCommand> &frmMain::commandTable()
{
    // Built on the first call and kept until the program ends, so references to it stay valid. Row
    // order sets the Tab order and the index into commandControls_, while menu order comes from
    // the place column: cmdRun is the third row, yet its item has place 1 and stands above clear
    // (3) and save (4). In that menu place 2 is left to the separator mnuMakes2. Rows without a
    // button give panel -1 and a null member.
    static const std::vector<MainCommand> table{
        {&frmMain::clearText, "cmdClear", "文章ｸﾘｱ(&C)", 0, &frmMain::cmdClear,
         1, 1, "作成した文章をｸﾘｱ",
         "mnuRMakeS", "mnuMakes3", "ｸﾘｱ(&C)", 3, "mnuMakes2", 0, CommandGroup::Text},
        {&frmMain::saveText, "cmdSave", "文章保存(&S)", 0, &frmMain::cmdSave,
         2, 2, "作成した文章を保存",
         "mnuRMakeS", "mnuMakes4", "保存(&S)", 4, nullptr, 0, CommandGroup::Text},
        {&frmMain::makeText, "cmdRun", "文章作成(&M)", 0, &frmMain::cmdRun,
         3, 3, "文章作成",
         "mnuRMakeS", "mnuMakes1", "作成(&M)", 1, nullptr, 0, CommandGroup::Source},
        {&frmMain::showCopies, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuRMakeS", "mnuShowCopies", "元文章と同じ部分を表示(&D)", 5, "mnuShowCopiesLine", 0, CommandGroup::Source},
        {&frmMain::readFromFile, "cmdRead", "ﾌｧｲﾙから(&A)", 1, &frmMain::cmdRead,
         5, 4, "元文章をファイルから読み込み",
         "mnuRSourceS", "mnuSourceS1", "ﾌｧｲﾙから読み込み(&A)", 1, nullptr, 0, CommandGroup::Free},
        {&frmMain::readFromClipboard, "cmdClipBoard", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから(&B)", 1, &frmMain::cmdClipBoard,
         6, 5, "元文章をクリップボードから読み込み",
         "mnuRSourceS", "mnuSourceS2", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み(&B)", 2, nullptr, 0, CommandGroup::Free},
        {&frmMain::confirmAndInitSource, "cmdInit", "初期化(&I)", 1, &frmMain::cmdInit,
         0, 0, nullptr,
         "mnuRSourceS", "mnuSourceS4", "初期化(&I)", 4, "mnuSourceS3", 0, CommandGroup::Source},
        {&frmMain::openSettings, "cmdOption", "設定(&O)", 1, &frmMain::cmdOption,
         8, 6, "設定",
         "mnuOption", "mnuOptionS", "設定(&O)", 1, nullptr, 0, CommandGroup::Free},
        {&frmMain::showViewer, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuRSourceS", "mnuSourceS6", "状態遷移ﾋﾞｭｰｱ(&V)", 6, "mnuSourceS5", 0, CommandGroup::Source},
        {&frmMain::rememberAozoraNotation, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuRSourceS", "mnuSourceS8", "青空文庫の注記を除く(&N)", 8, "mnuSourceS7", 0, CommandGroup::Free, true},
        {&frmMain::showHelpContents, nullptr, nullptr, -1, nullptr,
         10, 7, "ヘルプ",
         "mnuRhelp", "mnuHelp1", "目次", 1, nullptr, Qt::Key_F1, CommandGroup::Free},
        {&frmMain::showVersion, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuRhelp", "mnuHelp3", "ﾊﾞｰｼﾞｮﾝ情報(&A)", 3, "mnuHelp2", 0, CommandGroup::Free},
        {&frmMain::openModelFromDialog, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuFile", "mnuOpenModel", "学習データを開く(&L)...", 1, nullptr, 0, CommandGroup::Free},
        {&frmMain::saveModel, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuFile", "mnuSaveModel", "学習データを保存(&D)...", 2, nullptr, 0, CommandGroup::Source},
        {&frmMain::endProgram, nullptr, nullptr, -1, nullptr,
         0, 0, nullptr,
         "mnuFile", "mnuEnd", "終了(&X)", 3, "mnuFileSeparator", 0, CommandGroup::Free},
    };
    return table;
}

const std::vector<MenuTitle> &frmMain::menuTitles()
{
    // The names must match the menu column of the command table, which refers to its title by this
    // text. The letters after & share the Alt key with the button captions, so a new one should be
    // checked against both.
    static const std::vector<MenuTitle> titles{
        {"mnuFile", "ﾌｧｲﾙ(&F)"},  {"mnuRMakeS", "作成文章(&N)"}, {"mnuRSourceS", "元文章(&U)"},
        {"mnuOption", "設定(&O)"}, {"mnuRhelp", "ﾍﾙﾌﾟ(&H)"},
    };
    return titles;
}

const std::vector<ToolbarSpacer> &frmMain::toolbarSpacers()
{
    // Fills the places that the command table leaves free: commands take 1, 2, 3, 5, 6, 8 and 10,
    // these take 4, 7 and 9, together the ten of kToolbarButtons.
    static const std::vector<ToolbarSpacer> spacers{{4, true}, {7, false}, {9, false}};
    return spacers;
}
