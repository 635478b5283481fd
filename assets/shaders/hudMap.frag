#version 430 core
// The cave map with the player on it: a dot at the eye's position and a cone along the view. The
// floor not yet walked is dimmed; the door (a square) and each key not yet taken (a gold diamond)
// are marked once seen. Sizes are in screen pixels, so the marks stay round on a rectangle of any
// shape.

// ---- Minimap placement: world (x, z) to map texture (u, v); must equal world/cave_map.h ----
const vec2 mapWorldMin = vec2(-24.5, -76.0);
const float mapWorldSize = 172.0;
// ---- end of minimap placement ----

const float MARKER_RADIUS = 5.0;
const float MARKER_OUTLINE = 1.5;
const float CONE_LENGTH = 34.0;
const float CONE_HALF_ANGLE_COS = 0.82; // about 35 degrees
const vec3 MARKER_COLOR = vec3(1.0, 0.35, 0.08);
const vec3 OUTLINE_COLOR = vec3(0.02, 0.02, 0.02);
const vec3 CONE_COLOR = vec3(1.0, 0.85, 0.45);
const float MAP_OPACITY = 0.9;
const float UNEXPLORED_LIGHT = 0.3;
const float LANDMARK_RADIUS = 6.0;
const vec3 DOOR_COLOR = vec3(0.55, 0.85, 1.0);
const vec3 KEY_COLOR = vec3(1.0, 0.82, 0.2);

uniform sampler2D diffuseTexture;
uniform vec3 camera_world;
uniform vec3 cameraRight;
// The walked floor over the map's ground plan, 1 where walked; dimUnexplored 0 shows all as walked.
uniform sampler2D exploredFloor;
uniform int dimUnexplored;
// The full map held open sits on a dark backdrop of this opacity, so it reads over a torch.
uniform float backdrop;
// Door, key 1, key 2: world (x, z) and 1 once seen (0: not marked).
uniform vec3 landmarks[3];

// The rectangle's own uv: (0, 0) at its bottom-left corner on screen.
in vec2 mapUv;

layout(location = 0) out vec4 sceneColor;
layout(location = 1) out vec4 brightColor;

void main() {
    // Seen from above with +x to the right, +z points down the screen: the rectangle's top edge is the
    // map's first row (z = minimum). Everything below works in map (x, z) space.
    vec2 uv = vec2(mapUv.x, 1.0 - mapUv.y);
    vec4 texel = texture(diffuseTexture, uv);
    // Drawn over the finished picture: the map's own display colours.
    vec3 color = texel.rgb;
    float alpha = texel.a * MAP_OPACITY;
    if (backdrop > 0.0) {
        color = mix(vec3(0.01, 0.008, 0.006), color, texel.a);
        alpha = max(alpha, backdrop);
    }

    // Map uv covered by one screen pixel along each texture axis.
    vec2 uvPerPixel = vec2(length(vec2(dFdx(uv.x), dFdy(uv.x))), length(vec2(dFdx(uv.y), dFdy(uv.y))));
    uvPerPixel = max(uvPerPixel, vec2(1e-7));

    if (dimUnexplored != 0) {
        float walked = texture(exploredFloor, uv).r;
        color *= mix(UNEXPLORED_LIGHT, 1.0, walked);
    }
    for (int i = 0; i < 3; ++i) {
        if (landmarks[i].z < 0.5) {
            continue;
        }
        vec2 markUv = (landmarks[i].xy - mapWorldMin) / mapWorldSize;
        vec2 d = abs((uv - markUv) / uvPerPixel);
        // The door a square, the keys diamonds, each on a dark rim.
        float shape = i == 0 ? max(d.x, d.y) : (d.x + d.y) * 0.75;
        float rim = 1.0 - smoothstep(LANDMARK_RADIUS + 0.75, LANDMARK_RADIUS + 2.25, shape);
        float body = 1.0 - smoothstep(LANDMARK_RADIUS - 0.75, LANDMARK_RADIUS + 0.75, shape);
        color = mix(color, OUTLINE_COLOR, rim);
        color = mix(color, i == 0 ? DOOR_COLOR : KEY_COLOR, body);
        alpha = max(alpha, rim);
    }

    // A player beyond the mapped area is pinned to the map's edge.
    vec2 playerUv = clamp((camera_world.xz - mapWorldMin) / mapWorldSize, 0.0, 1.0);
    vec2 offset = (uv - playerUv) / uvPerPixel;
    float distanceToPlayer = length(offset);

    // Horizontal view direction: world up crossed with the camera's right vector.
    vec2 forwardWorld = vec2(cameraRight.z, -cameraRight.x);
    vec2 forward = forwardWorld / uvPerPixel;
    float forwardLength = length(forward);
    if (forwardLength > 1e-6 && distanceToPlayer > 1e-3) {
        float alignment = dot(offset / distanceToPlayer, forward / forwardLength);
        float inCone = smoothstep(CONE_HALF_ANGLE_COS - 0.04, CONE_HALF_ANGLE_COS + 0.04, alignment);
        float fade = 1.0 - smoothstep(CONE_LENGTH * 0.3, CONE_LENGTH, distanceToPlayer);
        float cone = inCone * fade * 0.55;
        color = mix(color, CONE_COLOR, cone);
        alpha = max(alpha, cone);
    }

    float outline = 1.0 - smoothstep(MARKER_RADIUS + MARKER_OUTLINE - 0.75, MARKER_RADIUS + MARKER_OUTLINE + 0.75,
                                     distanceToPlayer);
    float disc = 1.0 - smoothstep(MARKER_RADIUS - 0.75, MARKER_RADIUS + 0.75, distanceToPlayer);
    color = mix(color, OUTLINE_COLOR, outline);
    color = mix(color, MARKER_COLOR, disc);
    alpha = max(alpha, outline);

    // Fully transparent parts of the map leave the scene as it is, blended or not.
    if (alpha < 0.02) {
        discard;
    }
    sceneColor = vec4(color, alpha);
    brightColor = vec4(0.0, 0.0, 0.0, alpha);
}
