// The thumbnails sheet of an archive's stages with the solver's figures.
#include <gtest/gtest.h>

#include "archive/qaf.h"
#include "base/byte_order.h"
#include "board/stage_map.h"
#include "content/archive_writer.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "studio/stage_document.h"
#include "studio/stage_sheet.h"

namespace kibbo::studio {
namespace {

// Builds a small archive whose stage list has a gap, then follows it through the two consumers:
// the measuring of stages and the sheet written as a PNG and read back.
TEST(StageSheet, EveryStageWithItsFiguresAndAMissingMapLeftOut) {
    StageFile room = TemplateStage();
    // A bomb in the way of the shortest walk: one push, no explosion.
    for (int32_t x = 3; x <= 17; ++x) SetCell(room.Cells, x, 3, uint8_t(1));
    content::ArchiveWriter writer;
    std::string error;
    std::vector<uint8_t> count(4);
    // The entry holds the highest stage number, not how many maps exist: 2 announces stages 0, 1
    // and 2, while only maps 0 and 2 are added below.
    StoreLe32(count, 0, 2);  // stages 0..2, of which 1 is missing
    ASSERT_TRUE(writer.Add("STAGENUM", "", count, error));
    ASSERT_TRUE(writer.Add(MapEntryName(0), "", StageBinary(TemplateStage()), error));
    ASSERT_TRUE(writer.Add(MapEntryName(2), "", StageBinary(room), error));
    content::TempDir dir;
    ASSERT_TRUE(writer.WriteFile(dir.File("KIBBO.QAF"), error)) << error;
    const TQAF archive(dir.File("KIBBO.QAF"));

    const std::vector<StageFigures> figures = MeasureStages(archive, 8'000'000);
    // Stops the test before the indexing below if a stage is lost. The gap closes up in the
    // vector, so index 1 holds stage 2 and the Stage field carries the real number.
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].Stage, 0);
    EXPECT_EQ(figures[0].Steps, 24);
    EXPECT_EQ(figures[0].Pushes, 0);
    EXPECT_EQ(figures[1].Stage, 2);
    EXPECT_EQ(figures[1].Status, SolveStatus::Solved);

    BoardPainter painter(&archive);
    ASSERT_TRUE(WriteStageSheet(archive, painter, dir.File("sheet.png"), error)) << error;
    content::RgbaImage sheet;
    ASSERT_TRUE(content::ReadPngFile(dir.File("sheet.png"), sheet, error)) << error;
    // Lower bounds only, so margins and captions can change freely.
    EXPECT_GT(sheet.Width, 2 * 192);
    EXPECT_GT(sheet.Height, 133);
}

}  // namespace
}  // namespace kibbo::studio
