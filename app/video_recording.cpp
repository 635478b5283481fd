#include "app/video_recording.h"

#include <cstring>

std::string videoPathProblem(const std::string& path) {
    if (videoFormatOf(path) != VideoFormat::Unknown) {
        return "";
    }
    return path + ": cannot record a video of that kind; the name must end in .mp4, .webm or .gif";
}

void VideoRecording::start(const std::string& videoPath, int width, int height, double framesPerSecond,
                           std::ostream& report) {
    path = videoPath;
    out = &report;
    const int error =
        encoder.start(ffmpegArguments(videoFormatOf(path), path, width, height, framesPerSecond));
    if (error != 0) {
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
    if (!encoder.running()) {
        return;
    }
    const int error = encoder.write(rgb, readback->frameBytes());
    if (error == 0) {
        ++frames;
        return;
    }
    encoder.finish();
    *out << "Recording " << path << " stopped: ffmpeg took no more frames (" << std::strerror(error)
         << "). The game goes on without recording." << std::endl;
}

bool VideoRecording::finish(std::ostream& report) {
    if (readback) {
        readback->flush(*this);
        readback.reset();
    }
    if (!encoder.running()) {
        return false;
    }
    const int status = encoder.finish();
    if (status != 0) {
        report << "Recording " << path << ": ffmpeg ended with status " << status
               << "; the video may be incomplete." << std::endl;
        return false;
    }
    report << "Recorded " << path << ": " << frames << " frames." << std::endl;
    return true;
}
