/*
 * Streams drawn frames to an ffmpeg process and judges at the end whether the video is whole.
 * After start() has launched the encoder and made the read-back, captureFrame() drives the
 * read-back, and the pixels return through takeFrame(), which writes them to ffmpeg. Whether the
 * encoder still runs decides if a frame is passed on. A failure costs the recording, not the game.
 */
#include "app/video_recording.h"

#include "framework/lost_output.h"

#include <cstring>
#include <filesystem>

std::string videoPathProblem(const std::string& path) {
    if (videoFormatOf(path) != VideoFormat::Unknown) {
        return "";
    }
    return path + ": cannot record a video of that kind; the name must end in .mp4, .webm or .gif";
}

void VideoRecording::start(const std::string& videoPath, int width, int height, double framesPerSecond,
                           std::ostream& report) {
    path = videoPath;
    // takeFrame() reports through this pointer long after start() has returned, so the stream must
    // live as long as the recording.
    out = &report;
    const int error =
        encoder.start(ffmpegArguments(videoFormatOf(path), path, width, height, framesPerSecond));
    if (error != 0) {
        noteLostOutput();
        report << "Cannot record " << path << ": ffmpeg could not be started (" << std::strerror(error)
               << "). The game goes on without recording." << std::endl;
        return;
    }
    readback = std::make_unique<FrameReadback>(width, height);
    report << "Recording " << path << ": " << width << " x " << height << " at "
           << frameRateText(framesPerSecond) << " frames per second." << std::endl;
}

void VideoRecording::captureFrame(int windowWidth, int windowHeight) {
    if (readback && encoder.running()) {
        readback->capture(windowWidth, windowHeight, *this);
    }
}

void VideoRecording::takeFrame(const std::uint8_t* rgb) {
    // The flush in finish() can still deliver a frame after a failed write has ended the encoder.
    if (!encoder.running()) {
        return;
    }
    const int error = encoder.write(rgb, readback->frameBytes());
    if (error == 0) {
        // Counts only the frames ffmpeg accepted; wholeVideoProblem() compares the file with this
        // number.
        ++frames;
        return;
    }
    encoder.finish();
    noteLostOutput();
    if (error == ETIMEDOUT) {
        *out << "Recording " << path << " stopped: ffmpeg took nothing for "
             << EncoderProcess::defaultStallLimit.count() / 1000
             << " s and was ended. The game goes on without recording." << std::endl;
        return;
    }
    *out << "Recording " << path << " stopped: ffmpeg took no more frames (" << std::strerror(error)
         << "). The game goes on without recording." << std::endl;
}

bool VideoRecording::finish(std::ostream& report) {
    // Flushed while ffmpeg still runs, since the last frame has to reach it through takeFrame().
    // If that write fails, takeFrame() has reported it and the check below returns without a
    // second line.
    if (readback) {
        readback->flush(*this);
        readback.reset();
    }
    if (!encoder.running()) {
        return false;
    }
    const int status = encoder.finish();
    // A killed encoder is named before its status is looked at, and the file is probed only after
    // ffmpeg ended with 0.
    const std::string problem = encoder.killed() ? "ffmpeg did not finish it in time and was ended"
                                : status != 0    ? "ffmpeg ended with status " + std::to_string(status)
                                                 : wholeVideoProblem();
    if (!problem.empty()) {
        noteLostOutput();
        report << "Recording " << path << " is not whole: " << problem << "." << std::endl;
        return false;
    }
    report << "Recorded " << path << ": " << frames << " frames." << std::endl;
    return true;
}

std::string VideoRecording::wholeVideoProblem() const {
    // ffmpeg may end well when only its last writes failed: the file is checked, not its word.
    const long long probed = probeVideoFrames(path);
    // Tested ahead of the general negative case, which would otherwise call the file unreadable.
    if (probed == -2) {
        // Without ffprobe, an empty or missing file is all that can be seen.
        std::error_code unknown;
        const auto size = std::filesystem::file_size(path, unknown);
        return !unknown && size > 0 ? "" : "the file is missing or empty";
    }
    if (probed < 0) {
        return "ffprobe cannot read it as a video (was the disk full?)";
    }
    if (probed != frames) {
        return "it holds " + std::to_string(probed) + " of the " + std::to_string(frames) +
               " frames (was the disk full?)";
    }
    return "";
}
