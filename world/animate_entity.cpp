// The animated entity: sequences, the animation step, movement, collisions and its record.
#include "world/animate_entity.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/app_core.h"
#include "core/binary_stream.h"
#include "core/data_files.h"
#include "core/data_names.h"
#include "script/script_event.h"
#include "world/spatial_index.h"
#include "world/texture.h"
#include "world/world_context.h"

const NbClassInfo NbAnimateEntity::ClassInfo("NbAnimateEntity", &NbEntity::ClassInfo);

namespace {

// A new sequence plays at this interval until the level start or a script says otherwise.
constexpr int32_t SequenceStartInterval = 20;
// A push vector's channels read 128 where nothing pushes.
constexpr int32_t NoPush = 128;

int32_t SaturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The integer part of a float, toward zero. A shift that ran off past what 32 bits hold
// saturates, and one that is no number (a damaged library's infinite moves) counts as 0,
// so no float-to-integer conversion is ever out of range.
int64_t WholePart(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 4294967296.0f)
        return int64_t { 1 } << 32;
    if (value <= -4294967296.0f)
        return -(int64_t { 1 } << 32);
    return static_cast<int64_t>(value);
}

// The drawn position: integer position plus shift, added as single floats.
int32_t ShiftedPosition(int32_t position, float shift)
{
    const float sum = static_cast<float>(position) + shift;
    if (std::isnan(sum))
        return position;
    return SaturateToInt32(WholePart(sum));
}

// The part of a frame that time `t` has covered, when the frame runs out at `mark`.
float CoveredPart(float duration, float mark, float t)
{
    // Only a damaged library reaches a frame of no length before its time.
    if (duration == 0.0f)
        return 0.0f;
    return (duration - (mark - t)) / duration;
}

// The spatial index around the animation step: whoever changes an entity's picture or
// position takes it out first and files it back after.
void FileInIndex(NbEntity& entity)
{
    GetSpatialIndex().Insert(entity);
}

void TakeOutOfIndex(NbEntity& entity)
{
    GetSpatialIndex().Remove(entity);
}

} // namespace

NbAnimateEntity::NbAnimateEntity()
{
    Kind = NbEntityKindAnimate;
    IsTile = 0;
    TexturaCompression = 1;
}

NbAnimateEntity::NbAnimateEntity(const NbAnimateEntity& source)
    : NbAnimateEntity()
{
    CopyFrom(source);
}

NbAnimateEntity::~NbAnimateEntity() = default;

bool NbAnimateEntity::Start(int32_t milliseconds, bool oneShot)
{
    // As the toolkit timer: a negative interval keeps the previous one.
    if (milliseconds >= 0) {
        AnimationInterval = milliseconds;
        TimerInterval = milliseconds;
    }
    TimerOneShot = oneShot;
    PartialMove = 0.0f;
    SequenceTime = 0.0f;
    FrameIndex = 0;
    PingPongDirection = 1;
    return true;
}

void NbAnimateEntity::Stop()
{
    AnimationInterval = 0;
    TimerInterval = 0;
}

int32_t NbAnimateEntity::GetPosX() const
{
    return ShiftedPosition(X, ShiftX);
}

int32_t NbAnimateEntity::GetPosY() const
{
    return ShiftedPosition(Y, ShiftY);
}

void NbAnimateEntity::SetPosX(int32_t value)
{
    X = value;
    ShiftX = 0.0f;
}

void NbAnimateEntity::SetPosY(int32_t value)
{
    Y = value;
    ShiftY = 0.0f;
}

float NbAnimateEntity::GetRotate() const
{
    return CurrentSequence != nullptr ? CurrentFrame.Rotation : Rotate;
}

float NbAnimateEntity::GetScaleX() const
{
    return CurrentSequence != nullptr ? CurrentFrame.ScaleX : ScaleX;
}

float NbAnimateEntity::GetScaleY() const
{
    return CurrentSequence != nullptr ? CurrentFrame.ScaleY : ScaleY;
}

bool NbAnimateEntity::GetFlipX() const
{
    return CurrentSequence != nullptr ? CurrentFrame.FlipX : FlipX != 0;
}

bool NbAnimateEntity::GetFlipY() const
{
    return CurrentSequence != nullptr ? CurrentFrame.FlipY : FlipY != 0;
}

void NbAnimateEntity::SetCurrentFrame(const NbAnimFrame& frame)
{
    CurrentFrame = frame;
    Image = frame.Image;
    TextureId = Image != nullptr ? Image->Id : -1;
    MaskImage = frame.MaskImage;
    MaskTextureId = MaskImage != nullptr ? MaskImage->Id : -1;
}

bool NbAnimateEntity::SetSequence(const std::string& name)
{
    return PlaySequence(name, true);
}

const NbAnimSequence* NbAnimateEntity::FindPlayableSequence(const std::string& name) const
{
    if (Library == nullptr)
        return nullptr;
    const NbAnimSequence* sequence = Library->FindSequence(AsciiLower(name));
    // A sequence without frames has no first frame to show: it counts as absent.
    if (sequence == nullptr || sequence->Frames.empty())
        return nullptr;
    return sequence;
}

bool NbAnimateEntity::PlaySequence(const std::string& name, bool foldShift)
{
    SequenceName = AsciiLower(name);
    const NbAnimSequence* sequence = FindPlayableSequence(SequenceName);
    if (sequence == nullptr)
        return false;
    if (sequence == CurrentSequence)
        return true;

    // The picture, the mask and the position change: a filed entity is refiled around
    // them, whoever asks (natives, end-of-sequence handlers, the level start).
    const bool filed = GetSpatialIndex().IsFiled(this);
    if (filed)
        TakeOutOfIndex(*this);
    CurrentSequence = sequence;
    // The whole part of the shift moves into the position; the fraction is dropped.
    if (foldShift) {
        SetPosX(SaturateToInt32(int64_t { X } + WholePart(ShiftX)));
        SetPosY(SaturateToInt32(int64_t { Y } + WholePart(ShiftY)));
    }
    SequenceTime = 0.0f;
    PartialMove = 0.0f;
    FrameIndex = 0;
    PingPongDirection = 1;
    SetCurrentFrame(sequence->Frames.front());
    if (filed)
        FileInIndex(*this);

    GetWorldContext().RequestRedraw();
    Changed = 1;
    Start(SequenceStartInterval, false);
    return true;
}

void NbAnimateEntity::SetAnimLibrary(const std::string& fileName, bool reload)
{
    if (GetAnimLibraryCache().Find(fileName) != nullptr) {
        AttachAnimLibrary(nullptr, fileName, false);
        return;
    }
    if (!HasAppCore())
        return;
    // The parsed library is what stays: the file's bytes leave the data-file cache.
    NbDataFile file(fileName, NbDataFile::Drop);
    if (!file) {
        // A file that is there but cannot be read has been named as damaged already.
        if (!fileName.empty() && file.IsMissing())
            GetAppCore().ReportLoadProblem("animation library", NormaliseDataName(fileName),
                "not found in the data pack or the data folder; the entity shows no animation");
        return;
    }
    AttachAnimLibrary(file.Get(), fileName, reload);
}

void NbAnimateEntity::AttachAnimLibrary(
    wxInputStream* stream, const std::string& fileName, bool reload)
{
    LibraryFileName = fileName;
    NbAnimLibraryCache& cache = GetAnimLibraryCache();
    std::shared_ptr<NbAnimLibrary> cached = cache.Find(fileName);
    if (cached == nullptr) {
        auto library = std::make_shared<NbAnimLibrary>();
        Library = library;
        cache.Insert(fileName, library);
        // Problems of a damaged file are not fatal: the library holds what it could read.
        if (stream != nullptr) {
            const std::vector<std::string> problems
                = ReadAnimLibrary(*library, *stream, TexturaCompression, reload);
            if (!problems.empty() && HasAppCore())
                GetAppCore().ReportLoadProblem("animation library", NormaliseDataName(fileName),
                    problems.front() + "; what could be read is used");
        }
    } else if (cached != Library) {
        Library = std::move(cached);
    } else {
        return;
    }
    CurrentFrame = NbAnimFrame();
    CurrentSequence = nullptr;
}

std::string NbAnimateEntity::GetSequenceName() const
{
    return Prefix + " " + Action + " " + Direction;
}

bool NbAnimateEntity::ChangePrefix(const std::string& prefix)
{
    Prefix = prefix;
    return SetSequence(GetSequenceName());
}

bool NbAnimateEntity::ChangeAction(const std::string& action)
{
    Action = action;
    return SetSequence(GetSequenceName());
}

bool NbAnimateEntity::ChangeDirection(const std::string& direction)
{
    Direction = direction;
    return SetSequence(GetSequenceName());
}

void NbAnimateEntity::SetSequenceWords(const std::string& name)
{
    std::string* const words[] = { &Prefix, &Action, &Direction };
    size_t taken = 0;
    size_t at = 0;
    for (std::string* word : words)
        word->clear();
    while (taken < std::size(words)) {
        at = name.find_first_not_of(' ', at);
        if (at == std::string::npos)
            break;
        const size_t end = std::min(name.find(' ', at), name.size());
        words[taken++]->assign(name, at, end - at);
        at = end;
    }
}

void NbAnimateEntity::TakeBackPartialMove()
{
    if (PartialMove == 0.0f)
        return;
    ShiftX -= PartialMove * CurrentFrame.MoveX;
    ShiftY -= PartialMove * CurrentFrame.MoveY;
    PartialMove = 0.0f;
}

void NbAnimateEntity::AddMove(const NbAnimFrame& frame, float part)
{
    ShiftX += part * frame.MoveX;
    ShiftY += part * frame.MoveY;
}

void NbAnimateEntity::EndPass()
{
    // Handlers look the entity up in the index, so it is filed while they run.
    FileInIndex(*this);
    const uint32_t self = GetHandle();
    GetWorldContext().FireWorldEvent(NBEVENT_ONENDSEQUENCE, self, 0, self, 0, 0, 0);
    TakeOutOfIndex(*this);
}

// Every state change of a pass's end is made before its event: a handler that switches
// the sequence then starts the new one from its first frame, and nothing here reads the
// old sequence after the event.
bool NbAnimateEntity::AdvanceForwards(bool pingPong)
{
    const NbAnimSequence& sequence = *CurrentSequence;
    const uint32_t count = static_cast<uint32_t>(sequence.Frames.size());
    if (FrameIndex >= count) {
        if (pingPong) {
            SequenceTime = 0.0f;
            PingPongDirection = -1;
            FrameIndex = count - 1;
        }
        return false;
    }
    TakeOutOfIndex(*this);
    while (true) {
        const NbAnimFrame& frame = sequence.Frames[FrameIndex];
        if (SequenceTime < frame.EndTime) {
            TakeBackPartialMove();
            SetCurrentFrame(frame);
            PartialMove = CoveredPart(frame.Duration, frame.EndTime, SequenceTime);
            AddMove(frame, PartialMove);
            break;
        }
        const bool exactly = SequenceTime == frame.EndTime;
        TakeBackPartialMove();
        SetCurrentFrame(frame);
        AddMove(frame, 1.0f);
        ++FrameIndex;
        if (FrameIndex >= count) {
            SequenceTime = 0.0f;
            if (pingPong) {
                PingPongDirection = -1;
                FrameIndex = count - 1;
            } else if (sequence.Mode == NbAnimSequence::LOOPED) {
                FrameIndex = 0;
            }
            // A single sequence stays past its last frame, which stays shown with its
            // whole move: later steps change nothing.
            EndPass();
            break;
        }
        // A time exactly at a frame's end finishes that frame only, except in ping-pong,
        // which goes on to show the next frame with nothing of it covered.
        if (exactly && !pingPong)
            break;
    }
    FileInIndex(*this);
    return true;
}

// Backwards through a ping-pong sequence: times are measured against each frame's time to
// the end, and moves keep their own sign.
bool NbAnimateEntity::AdvanceBackwards()
{
    const NbAnimSequence& sequence = *CurrentSequence;
    if (FrameIndex >= sequence.Frames.size())
        return false;
    TakeOutOfIndex(*this);
    while (true) {
        const NbAnimFrame& frame = sequence.Frames[FrameIndex];
        if (SequenceTime < frame.TimeToEnd) {
            TakeBackPartialMove();
            SetCurrentFrame(frame);
            PartialMove = CoveredPart(frame.Duration, frame.TimeToEnd, SequenceTime);
            AddMove(frame, PartialMove);
            break;
        }
        const bool exactly = SequenceTime == frame.TimeToEnd;
        TakeBackPartialMove();
        SetCurrentFrame(frame);
        AddMove(frame, 1.0f);
        if (FrameIndex == 0) {
            SequenceTime = 0.0f;
            PingPongDirection = 1;
            EndPass();
            break;
        }
        --FrameIndex;
        if (exactly)
            break;
    }
    FileInIndex(*this);
    return true;
}

bool NbAnimateEntity::AdvanceAnimation(float elapsedSeconds)
{
    if (CurrentSequence == nullptr)
        return false;
    SequenceTime += elapsedSeconds;
    switch (CurrentSequence->Mode) {
    case NbAnimSequence::LOOPED:
    case NbAnimSequence::SINGLE:
        return AdvanceForwards(false);
    case NbAnimSequence::PINGPONG:
        return PingPongDirection == 1 ? AdvanceForwards(true) : AdvanceBackwards();
    default:
        return false;
    }
}

void NbAnimateEntity::Tick(float elapsedSeconds)
{
    if (Active == 0) {
        Stop();
        return;
    }
    NbWorldContext& context = GetWorldContext();
    const int32_t oldX = GetPosX();
    const int32_t oldY = GetPosY();
    if (!AdvanceAnimation(elapsedSeconds)) {
        FileInIndex(*this);
    } else {
        context.RequestRedraw();
        NbSpatialIndex& index = GetSpatialIndex();
        if (NbEntity* hit = index.FindCollision(*this)) {
            int32_t kind = NBEVENT_ONBLOCKED;
            if (hit->Hidden != 0) {
                kind = NBEVENT_ONTOUCHHIDDEN;
            } else if (hit->InventoryItem != 0) {
                kind = NBEVENT_ONTOUCHITEM;
            } else {
                // Pushed back out of the obstacle by the push vector under the hot spot.
                int32_t red = NoPush;
                int32_t green = NoPush;
                index.GetMapVector(*this, red, green);
                TakeOutOfIndex(*this);
                ShiftX += static_cast<float>(red - NoPush);
                ShiftY += static_cast<float>(green - NoPush);
                FileInIndex(*this);
            }
            const uint32_t self = GetHandle();
            context.FireWorldEvent(
                kind, self, static_cast<int32_t>(hit->GetHandle()), self, oldX, oldY, 0);
        }
    }
    if (TimerOneShot)
        Stop();
}

void NbAnimateEntity::CopyFrom(const NbEntity& source)
{
    NbEntity::CopyFrom(source);
    if (!source.IsKindOf(NbAnimateEntity::ClassInfo))
        return;
    const auto& animated = static_cast<const NbAnimateEntity&>(source);
    CurrentFrame = NbAnimFrame();
    LibraryFileName = animated.LibraryFileName;
    Prefix = animated.Prefix;
    Action = animated.Action;
    Direction = animated.Direction;
    SequenceName = animated.SequenceName;
    AnimationInterval = animated.AnimationInterval;
    if (LibraryFileName.empty())
        return;
    SetAnimLibrary(LibraryFileName, false);
    if (!SequenceName.empty())
        SetSequence(SequenceName);
}

void NbAnimateEntity::SaveToStream(NbStreamWriter& writer)
{
    NbEntity::SaveToStream(writer);
    LibraryFileName = NormaliseDataName(LibraryFileName);
    writer.WriteString(LibraryFileName);
    writer.WriteString(Prefix);
    writer.WriteString(Action);
    writer.WriteString(Direction);
    writer.WriteString(SequenceName);
}

bool NbAnimateEntity::LoadFromStream(NbStreamReader& reader)
{
    if (!NbEntity::LoadFromStream(reader))
        return false;
    // A string of length 0 leaves the field as it was; the words are kept lower case.
    reader.ReadNameInto(LibraryFileName);
    const auto readLower = [&reader](std::string& field) {
        std::string text = reader.ReadString();
        if (!text.empty())
            field = AsciiLower(text);
        return !text.empty();
    };
    readLower(Prefix);
    readLower(Action);
    IdleAction = Action;
    readLower(Direction);
    if (!readLower(SequenceName))
        SequenceName = GetSequenceName();
    if (!reader.Ok())
        return false;

    if (!LibraryFileName.empty()) {
        SetAnimLibrary(LibraryFileName, false);
        if (!SequenceName.empty())
            SetSequence(SequenceName);
    }
    return true;
}
