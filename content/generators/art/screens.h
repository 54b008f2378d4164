#pragma once
// The screens around play, one topic a source file. Each writes its pictures under the content
// folder: the screens and the demonstration captions (their texts from
// screens/demo_captions.txt) into pictures/, the story scenes and their text pages (the texts
// from story/story.txt) into scenes/.
#include <filesystem>

namespace kibbo::art {

void WriteTitleScreen(const std::filesystem::path& contentDir);    // MVTEST
void WriteStageMapFrame(const std::filesystem::path& contentDir);  // STAGER
void WriteScoreScreens(const std::filesystem::path& contentDir);   // hiscore, hsdeco, STAFF
void WriteStory(const std::filesystem::path& contentDir);          // Vis_, VisP, Txt_, TxtP
void WriteDemoCaptions(const std::filesystem::path& contentDir);   // DEMO000...

}  // namespace kibbo::art
