/* The face detector's entry point, with the signature and result layout of libfacedetection.
 *
 * facedetect_cnn(result_buffer, rgb_image_data, width, height, step) finds the faces in a packed
 * 8-bit picture whose pixels are in B, G, R order (the parameter keeps the library's name), rows
 * top first, `step` bytes apart. It writes into the caller's buffer of
 * FACEDETECT_RESULT_BUFFER_BYTES bytes a 32-bit face count (at most FACEDETECT_MAX_FACES),
 * followed per face by FACEDETECT_RECORD_SHORTS signed 16-bit values: confidence x 100, box x,
 * y, width, height (pixels of the picture, top-left origin, y downwards), five landmarks as
 * (x, y) pairs (the eye at the picture's left, the other eye, the nose tip, the mouth corner at
 * the picture's left, the other mouth corner) and one unused value. It returns a pointer to the
 * count at the start of the buffer, or null when the input is unusable.
 *
 * Built with ORV_LIBFACEDETECTION, the declaration is the original library's own.
 */
#pragma once

enum {
    FACEDETECT_RESULT_BUFFER_BYTES = 0x9000,
    FACEDETECT_MAX_FACES = 1024,
    FACEDETECT_RECORD_SHORTS = 16
};

#ifdef ORV_LIBFACEDETECTION
#include <facedetection/facedetectcnn.h>
#else
#ifdef __cplusplus
extern "C" {
#endif
int* facedetect_cnn(unsigned char* result_buffer, unsigned char* rgb_image_data, int width,
                    int height, int step);
#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace detector {
class RunStop;
// facedetect_cnn that a request on `stop` (may be null) ends early, with a null result.
int* facedetectStoppable(unsigned char* resultBuffer, unsigned char* bgr, int width, int height, int step,
                         RunStop* stop);
}  // namespace detector
#endif
#endif
