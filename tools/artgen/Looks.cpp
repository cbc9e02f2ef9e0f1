/*
 * Builds procedural looks for planets, moons, suns and rocks. A recipe seeds a Noise, fills in a
 * SphereLook's fixed lighting values and stores a surface lambda that turns a point on the sphere
 * into colour, height, shine and, in some recipes, emission. The lambdas hold copies of the noise
 * and palette because they outlive the recipe call. Inside a lambda the base colour comes first
 * and later layers mix over it, so order decides what covers what. The ring and outline builders
 * do the same for a radius and an angle.
 */
#include "tools/artgen/Looks.h"

#include <cmath>

#include "tools/artgen/Noise.h"

namespace artgen::looks {

namespace {

// Piecewise linear ramp over evenly spaced stops. With five stops, t = 0.6 becomes 2.4 and mixes
// stops 2 and 3 by 0.4. It needs at least two stops, because the unsigned size() - 2 would wrap
// below that.
Rgba rampv(const std::vector<Rgba>& stops, float t) {
    t = clamp01(t) * static_cast<float>(stops.size() - 1);
    // Capping at size - 2 lets t = 1 use the last pair with a fraction of 1 instead of reading one
    // past the end.
    size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

const Rgba kWhite{1, 1, 1, 1};

// Crater field: height offset and darkening for one scale of craters.
struct Crater {
    float height, dark;
};
// Sums the craters that reach p, so overlapping ones deepen each other. Density is a cutoff on the
// feature id: raising it admits more craters, and zero leaves practically none.
Crater craterAt(const Noise& n, const Vec3& p, float scale, float density) {
    Crater out{0, 0};
    n.features(p.x * scale, p.y * scale, p.z * scale, [&](float d2, float id) {
        if (id > density) return;
        // An accepted id is at most density, so the radius runs from 0.2 to 0.5 in scaled units.
        // The 0.01 floor prevents a division by zero when density is 0.
        float radius = 0.2f + 0.3f * (id / std::max(density, 0.01f));
        // From here d is measured in crater radii, with the rim crest at 1. By 1.6 the rim term
        // has faded to almost nothing, so the cutoff leaves no visible step.
        float d = std::sqrt(d2) / radius;
        if (d > 1.6f) return;
        // The floor is lowest at the centre, -0.8, and climbs to 0 at d = 1, where the rim adds
        // its full 0.45.
        float bowl = d < 1.0f ? (d * d - 1.0f) * 0.8f : 0.0f;
        float rim = std::exp(-((d - 1.0f) / 0.18f) * ((d - 1.0f) / 0.18f)) * 0.45f;
        out.height += bowl + rim;
        out.dark += d < 1.0f ? (1.0f - d * d) * 0.25f : 0.0f;
    });
    // Two overlapping centres already reach this cap. It keeps the factor in rocky() at 1 - 0.5 -
    // 0.5 * 0.6 = 0.2 or more, so the albedo is never scaled below zero.
    out.dark = std::min(out.dark, 0.5f);
    return out;
}

}  // namespace

SphereLook terra(uint32_t seed, const TerraColours& col) {
    Noise n(seed);
    SphereLook look;
    look.bump = 1.2f;
    look.atmosphere = hex(0x6ec3ff, 0.85f);
    look.atmosphereSize = 0.09f;
    look.rim = hex(0x9fe0ff);
    look.rimStrength = 0.6f;
    // Layers run ground, ice, clouds. Clouds come last so that they also cover the caps.
    look.surface = [n, col](const Vec3& p) {
        SurfacePoint s;
        float h = n.fbm(p.x * 1.5f, p.y * 1.5f, p.z * 1.5f, 6);
        if (h < col.seaLevel) {
            // The depth scale starts at h = -0.55, so seaLevel must stay above that. Cubing t
            // holds the deep colour until near the coast: halfway up, t = 0.5 gives only 0.125 of
            // the shallow colour.
            float t = clamp01((h + 0.55f) / (col.seaLevel + 0.55f));
            s.albedo = mix(col.deep, col.shallow, t * t * t);
            s.specular = 0.5f;
            s.shininess = 40;
            // Water is flat at 0, and land height also starts from 0 at the shore, so the bump has
            // no cliff at the coastline.
            s.height = 0;
        } else {
            float t = clamp01((h - col.seaLevel) / 0.55f);
            // Land reaches the high colour at t = 0.6, which is 0.33 above sea level, and the peak
            // colour at 0.55 above it.
            s.albedo = t < 0.6f ? mix(col.low, col.high, t / 0.6f) : mix(col.high, col.peak, (t - 0.6f) / 0.4f);
            float grain = n.perlin(p.x * 14, p.y * 14, p.z * 14) * 0.06f;
            s.albedo = s.albedo * (1.0f + grain);
            s.height = t;
        }
        if (col.iceCaps) {
            // The noise shifts the latitude by a few hundredths, which makes the edge of the cap
            // ragged instead of a perfect circle.
            float lat = std::fabs(p.y) + n.perlin(p.x * 5, p.y * 5, p.z * 5) * 0.07f;
            float ice = smoothstep(0.8f, 0.85f, lat);
            s.albedo = mix(s.albedo, hex(0xf4f8ff), ice);
            s.specular *= 1.0f - ice;
        }
        if (col.clouds > 0) {
            // These two low-frequency samples displace the cloud lookup, bending the clouds into
            // swirls. The constant offsets read other parts of the same noise, so the patterns
            // don't line up.
            float wx = n.fbm(p.x * 2 + 7.1f, p.y * 2, p.z * 2, 3) * 0.35f;
            float wy = n.fbm(p.x * 2, p.y * 2 + 3.3f, p.z * 2, 3) * 0.35f;
            // The higher frequency on y squeezes the clouds vertically, so they lie along the
            // latitudes.
            float c = n.fbm(p.x * 2.6f + wx + 11.0f, p.y * 4.2f + wy, p.z * 2.6f + wx, 5);
            float cloud = smoothstep(0.05f, 0.55f, c) * col.clouds;
            s.albedo = mix(s.albedo, kWhite, cloud);
            s.specular *= 1.0f - cloud;
            // Relief is pulled toward a constant 0.3 under cloud, so mountains don't show through
            // thick cover as bumps. Shine fades for the same reason.
            s.height = lerp(s.height, 0.3f, cloud);
        }
        return s;
    };
    return look;
}

// Tone noise drives both colour and height, so light areas stand higher. The scale argument sets
// the noise frequency and the crater size together: a larger value means finer detail and smaller
// craters.
SphereLook rocky(uint32_t seed, Rgba dark, Rgba mid, Rgba light, float craters, float scale) {
    Noise n(seed);
    SphereLook look;
    look.bump = 1.6f;
    look.ambient = 0.08f;
    look.surface = [n, dark, mid, light, craters, scale](const Vec3& p) {
        SurfacePoint s;
        float tone = 0.5f + 0.5f * n.fbm(p.x * scale, p.y * scale, p.z * scale, 5);
        float fine = n.fbm(p.x * scale * 5, p.y * scale * 5, p.z * scale * 5, 3);
        // Each half of the tone range has its own mix: tone 0.25 is halfway from dark to mid, and
        // 0.75 halfway from mid to light.
        s.albedo = tone < 0.5f ? mix(dark, mid, tone * 2) : mix(mid, light, tone * 2 - 1);
        s.albedo = s.albedo * (1.0f + fine * 0.08f);
        s.height = tone * 0.6f + fine * 0.15f;
        Crater big = craterAt(n, p, scale * 1.2f, craters);
        // The offset moves the small craters to another part of the noise, so they don't repeat
        // the layout of the big ones at a reduced size.
        Crater small = craterAt(n, p * 1.0f + Vec3{3.1f, 1.7f, 0.4f}, scale * 3.0f, craters);
        s.height += big.height * 1.1f + small.height * 0.5f;
        s.albedo = s.albedo * (1.0f - big.dark - small.dark * 0.6f);
        return s;
    };
    return look;
}

SphereLook lava(uint32_t seed, Rgba crust, Rgba crustLight, Rgba glow, Rgba hot) {
    Noise n(seed);
    SphereLook look;
    look.bump = 1.4f;
    look.ambient = 0.06f;
    look.night = hex(0x3a0d1a);
    look.atmosphere = hex(0xff6a2b, 0.7f);
    look.atmosphereSize = 0.08f;
    look.rim = hex(0xffa66b);
    look.backRim = hex(0xff3d6e);
    look.surface = [n, crust, crustLight, glow, hot](const Vec3& p) {
        SurfacePoint s;
        // Ridged noise peaks along thin lines, and those lines become the cracks. Crack and the
        // hot colour below both come from r, so they stay aligned.
        float r = n.ridged(p.x * 2.2f, p.y * 2.2f, p.z * 2.2f, 5);
        float crack = smoothstep(0.72f, 0.93f, r);
        float tone = 0.5f + 0.5f * n.fbm(p.x * 3, p.y * 3, p.z * 3, 4);
        s.albedo = mix(crust, crustLight, tone * tone);
        s.albedo = mix(s.albedo, glow * 0.6f, crack);
        s.height = tone * 0.5f - crack * 0.8f;
        // The hot colour begins only at 0.88, inside the crack. At r = 0.93 the crack is fully
        // open but the glow is just halfway to hot, which leaves a cooler border.
        Rgba e = mix(glow, hot, smoothstep(0.88f, 0.98f, r));
        float k = crack * 1.1f;
        s.emission = {e.r * k, e.g * k, e.b * k, 0};
        return s;
    };
    return look;
}

SphereLook ice(uint32_t seed, Rgba base, Rgba light, Rgba crack) {
    Noise n(seed);
    SphereLook look;
    look.bump = 0.9f;
    look.ambient = 0.16f;
    look.atmosphere = hex(0xaee8ff, 0.6f);
    look.atmosphereSize = 0.07f;
    look.rim = hex(0xe0f6ff);
    look.rimStrength = 0.7f;
    look.surface = [n, base, light, crack](const Vec3& p) {
        SurfacePoint s;
        float tone = 0.5f + 0.5f * n.fbm(p.x * 2, p.y * 2.6f, p.z * 2, 5);
        // The shift of 4 on x takes the cracks from a different region than the tone, so they
        // don't follow its patches.
        float r = n.ridged(p.x * 1.8f + 4, p.y * 1.8f, p.z * 1.8f, 4);
        float c = smoothstep(0.82f, 0.96f, r);
        s.albedo = mix(base, light, tone);
        s.albedo = mix(s.albedo, crack, c * 0.85f);
        s.height = tone * 0.4f - c * 0.6f;
        s.specular = 0.6f;
        s.shininess = 50;
        return s;
    };
    return look;
}

// Bands must hold at least two colours, as rampv() requires; the middle one also tints the
// atmosphere. The first stop lies at p.y = -1 and the last at p.y = 1.
SphereLook gas(uint32_t seed, std::vector<Rgba> bands, float turbulence, bool storm, Rgba stormColour) {
    Noise n(seed);
    SphereLook look;
    look.ambient = 0.1f;
    look.atmosphere = mix(bands[bands.size() / 2], kWhite, 0.3f).withAlpha(0.55f);
    look.atmosphereSize = 0.08f;
    look.rimStrength = 0.5f;
    Rng rng(seed);
    // Braced initialisers are evaluated left to right, so a given seed yields a fixed centre.
    // Normalizing puts it on the unit sphere, where its distance to p is meaningful.
    Vec3 centre = Vec3{rng.uniform(-0.5f, 0.1f), rng.uniform(0.15f, 0.35f), 0.85f}.normalized();
    look.surface = [n, bands, turbulence, storm, stormColour, centre](const Vec3& p) {
        SurfacePoint s;
        float wx = n.fbm(p.x * 1.5f, p.y * 5.0f, p.z * 1.5f, 4);
        float lat = p.y + wx * 0.09f * turbulence;
        // A frequency of 26 on y against 3 on the other axes draws the noise out into thin streaks
        // along the bands.
        float streak = n.fbm(p.x * 3, p.y * 26.0f, p.z * 3, 3);
        float t = lat * 0.5f + 0.5f + streak * 0.03f;
        Rgba c = rampv(bands, t);
        c = c * (1.0f + streak * 0.1f);
        if (storm) {
            Vec3 d = p - centre;
            // The weights stretch the storm sideways: its edge at e = 0.2 lies about 0.30 away in
            // x but only 0.16 in y.
            float e = std::sqrt(d.x * d.x * 0.45f + d.y * d.y * 1.6f + d.z * d.z * 0.45f);
            float spot = 1.0f - smoothstep(0.12f, 0.2f, e);
            // Doubling the angle gives two spiral arms. The multiplier must be a whole number, or
            // a seam shows where atan2 jumps from pi to -pi.
            float swirl = 0.5f + 0.5f * std::sin(e * 70.0f + std::atan2(d.y, d.x) * 2.0f);
            Rgba sc = mix(stormColour, mix(stormColour, kWhite, 0.35f), swirl * 0.6f);
            c = mix(c, sc, spot);
            // A pale collar that peaks at e = 0.2, exactly where the spot has faded out.
            float halo = smoothstep(0.14f, 0.2f, e) * (1.0f - smoothstep(0.2f, 0.26f, e));
            c = mix(c, mix(c, kWhite, 0.35f), halo);
        }
        s.albedo = c;
        s.specular = 0.08f;
        s.shininess = 12;
        return s;
    };
    return look;
}

SphereLook crystal(uint32_t seed, Rgba dark, Rgba light, Rgba edge) {
    Noise n(seed);
    SphereLook look;
    look.bump = 4.0f;
    look.ambient = 0.14f;
    look.atmosphere = edge.withAlpha(0.55f);
    look.atmosphereSize = 0.08f;
    look.rim = mix(edge, kWhite, 0.4f);
    look.rimStrength = 0.7f;
    look.surface = [n, dark, light, edge](const Vec3& p) {
        SurfacePoint s;
        Noise::Cell c = n.cells(p.x * 3.2f, p.y * 3.2f, p.z * 3.2f);
        // The seam is 1 where the two cell values are equal and gone once they differ by 0.07. It
        // feeds only the emission, so the joints glow while the facets keep one flat tint per cell
        // id.
        float seam = 1.0f - smoothstep(0.0f, 0.07f, c.f2 - c.f1);
        s.albedo = mix(dark, light, 0.25f + 0.75f * c.id);
        s.height = -c.f1 * 1.6f;
        s.specular = 0.9f;
        s.shininess = 70;
        float e = seam * 0.55f;
        s.emission = {edge.r * e, edge.g * e, edge.b * e, 0};
        return s;
    };
    return look;
}

SphereLook candy(uint32_t seed, Rgba a, Rgba b, Rgba c) {
    Noise n(seed);
    SphereLook look;
    look.ambient = 0.2f;
    look.night = hex(0x4a1f5c);
    look.atmosphere = hex(0xffb3e0, 0.6f);
    look.atmosphereSize = 0.08f;
    look.rim = hex(0xfff0fa);
    look.rimStrength = 0.7f;
    look.surface = [n, a, b, c](const Vec3& p) {
        SurfacePoint s;
        float ang = std::atan2(p.x, p.z);
        float wob = n.fbm(p.x * 2, p.y * 2, p.z * 2, 3) * 0.4f;
        // Three whole turns of the angle close the pattern around the body, and the p.y term tilts
        // the stripes into a spiral.
        float stripe = std::sin(ang * 3.0f + p.y * 6.0f + wob);
        float band = smoothstep(-0.15f, 0.15f, stripe);
        // The shifted phase centres this narrow stripe near 0.17, over the edge where a turns into
        // b. The opposite edge stays bare.
        float mint = smoothstep(0.72f, 0.82f, std::sin(ang * 3.0f + p.y * 6.0f + wob + 1.4f));
        s.albedo = mix(mix(a, b, band), c, mint);
        s.specular = 0.75f;
        s.shininess = 45;
        return s;
    };
    return look;
}

SphereLook sun(uint32_t seed, Rgba edge, Rgba mid, Rgba core) {
    Noise n(seed);
    SphereLook look;
    look.unlit = true;
    look.atmosphere = mix(mid, edge, 0.5f).withAlpha(1.0f);
    look.atmosphereSize = 0.18f;
    look.surface = [n, edge, mid, core](const Vec3& p) {
        SurfacePoint s;
        Noise::Cell c = n.cells(p.x * 7, p.y * 7, p.z * 7);
        float gran = smoothstep(0.0f, 0.35f, c.f2 - c.f1);
        float big = 0.5f + 0.5f * n.fbm(p.x * 2.5f, p.y * 2.5f, p.z * 2.5f, 5);
        float spots = smoothstep(0.55f, 0.75f, n.fbm(p.x * 1.3f + 9, p.y * 1.3f, p.z * 1.3f, 3));
        // With big at 0.5 and gran at 1, t is 0.67, slightly past mid toward core. A full spot
        // lowers it to 0.32, about halfway between edge and mid.
        float t = 0.3f + 0.5f * big + 0.12f * gran - 0.35f * spots;
        s.albedo = t < 0.6f ? mix(edge, mid, t / 0.6f) : mix(mid, core, (t - 0.6f) / 0.4f);
        return s;
    };
    return look;
}

SphereLook cyber(uint32_t seed, Rgba base, Rgba line) {
    Noise n(seed);
    SphereLook look;
    look.bump = 0.8f;
    look.ambient = 0.12f;
    look.atmosphere = line.withAlpha(0.6f);
    look.atmosphereSize = 0.07f;
    look.rim = line;
    look.rimStrength = 0.6f;
    look.surface = [n, base, line](const Vec3& p) {
        SurfacePoint s;
        // Longitude runs from -6 to 6 and latitude from -4 to 4, so whole numbers fall every 30
        // and 22.5 degrees. Both ends of the longitude are whole, so the line there closes.
        float lon = std::atan2(p.x, p.z) / (2.0f * static_cast<float>(M_PI)) * 12.0f;
        // The clamp matters because rounding can push p.y just past 1, where asin returns NaN.
        float lat = std::asin(std::clamp(p.y, -1.0f, 1.0f)) / static_cast<float>(M_PI) * 8.0f;
        auto lineAt = [](float v, float w) {
            float f = std::fabs(v - std::round(v));
            return 1.0f - smoothstep(w * 0.5f, w, f);
        };
        Noise::Cell c = n.cells(p.x * 4, p.y * 4, p.z * 4);
        float panel = c.id;
        float seams = 1.0f - smoothstep(0.0f, 0.04f, c.f2 - c.f1);
        // Cells with an id of 0.35 or less show the grid at a quarter strength, which breaks up
        // its regularity.
        float grid = std::max(lineAt(lon, 0.06f), lineAt(lat, 0.06f)) * (panel > 0.35f ? 1.0f : 0.25f);
        s.albedo = mix(base, base * 1.6f, panel);
        s.height = panel * 0.5f - seams * 0.5f;
        s.specular = 0.5f;
        s.shininess = 30;
        // The added 0.35 moves the threshold: lights start where the noise exceeds 0.16 and are
        // full at 0.26.
        float lights = smoothstep(0.93f, 0.98f, n.perlin(p.x * 20, p.y * 20, p.z * 20) * 0.5f + 0.5f + 0.35f);
        float e = grid * 0.9f + seams * 0.25f + lights * 0.8f;
        s.emission = {line.r * e, line.g * e, line.b * e, 0};
        return s;
    };
    return look;
}

SphereLook veins(uint32_t seed, Rgba base, Rgba vein) {
    Noise n(seed);
    SphereLook look;
    look.bump = 1.2f;
    look.ambient = 0.1f;
    look.night = hex(0x240a3a);
    look.atmosphere = vein.withAlpha(0.5f);
    look.atmosphereSize = 0.07f;
    look.rim = mix(vein, kWhite, 0.3f);
    look.rimStrength = 0.5f;
    look.backRim = vein;
    look.surface = [n, base, vein](const Vec3& p) {
        SurfacePoint s;
        float r = n.ridged(p.x * 1.7f, p.y * 1.7f, p.z * 1.7f, 5);
        // One mask both sinks the vein and lights it, so the glow always sits at the bottom of its
        // groove.
        float v = smoothstep(0.8f, 0.95f, r);
        float tone = 0.5f + 0.5f * n.fbm(p.x * 3, p.y * 3, p.z * 3, 4);
        s.albedo = mix(base, base * 1.8f, tone);
        s.height = tone * 0.4f - v * 0.5f;
        s.specular = 0.7f;
        s.shininess = 60;
        float e = v * 1.2f;
        s.emission = {vein.r * e, vein.g * e, vein.b * e, 0};
        return s;
    };
    return look;
}

SphereLook metal(uint32_t seed, Rgba base, Rgba light) {
    Noise n(seed);
    SphereLook look;
    look.bump = 2.0f;
    look.ambient = 0.14f;
    look.atmosphere = light.withAlpha(0.45f);
    look.atmosphereSize = 0.06f;
    look.rim = hex(0xfff1c4);
    look.rimStrength = 0.7f;
    look.surface = [n, base, light](const Vec3& p) {
        SurfacePoint s;
        Noise::Cell c = n.cells(p.x * 3.5f, p.y * 3.5f, p.z * 3.5f);
        float seam = 1.0f - smoothstep(0.0f, 0.05f, c.f2 - c.f1);
        float brushed = n.fbm(p.x * 2, p.y * 30, p.z * 2, 2) * 0.06f;
        // Tint, brushing and seam multiply, so a joint keeps 45% of its plate's own colour.
        s.albedo = mix(base, light, 0.3f + 0.5f * c.id) * (1.0f + brushed) * (1.0f - seam * 0.55f);
        s.height = -seam;
        s.specular = 1.0f;
        s.shininess = 35;
        return s;
    };
    return look;
}

SphereLook prism(uint32_t seed) {
    Noise n(seed);
    SphereLook look;
    look.ambient = 0.25f;
    look.night = hex(0x3a2a7a);
    look.atmosphere = hex(0xd6c8ff, 0.6f);
    look.atmosphereSize = 0.08f;
    look.rim = kWhite;
    look.rimStrength = 0.8f;
    look.backRim = hex(0x6ff3ff);
    look.surface = [n](const Vec3& p) {
        SurfacePoint s;
        float w = n.fbm(p.x * 1.6f, p.y * 1.6f, p.z * 1.6f, 4);
        float hue = 0.55f + p.y * 0.45f + p.x * 0.2f + w * 0.3f;
        // About 5.7 cycles fit between the poles. Each crest raises saturation and brightness
        // together, and w bends the bands along with the hue.
        float bands = 0.5f + 0.5f * std::sin((p.y + w * 0.25f) * 18.0f);
        s.albedo = hsv(hue, 0.35f + 0.3f * bands, 0.85f + 0.15f * bands);
        s.specular = 1.0f;
        s.shininess = 80;
        return s;
    };
    return look;
}

// The density depends on the radius alone, which makes the bands circular. Inner and outer must
// differ, since their difference is a divisor.
Ring bandedRing(uint32_t seed, Rgba a, Rgba b, float inner, float outer, float flatten, float angle,
                float opacity) {
    Noise n(seed);
    Ring ring;
    ring.inner = inner;
    ring.outer = outer;
    ring.flatten = flatten;
    ring.angle = angle;
    ring.colour = [n, a, b, inner, outer, opacity](float r) {
        float t = (r - inner) / (outer - inner);
        float bands = 0.5f + 0.5f * n.fbm(r * 9.0f, 0.5f, 0.5f, 4);
        // A dark division, deepest for t between 0.56 and 0.6, where 15% of the density remains.
        float gap = smoothstep(0.52f, 0.56f, t) * (1.0f - smoothstep(0.6f, 0.64f, t));
        float density = (0.45f + 0.55f * bands) * (1.0f - 0.85f * gap);
        // The inner edge fades in from nothing, while the outer edge still keeps 40% of its
        // density.
        density *= smoothstep(0.0f, 0.12f, t) * (1.0f - smoothstep(0.85f, 1.0f, t) * 0.6f);
        Rgba c = mix(a, b, bands);
        return c.withAlpha(clamp01(density * opacity));
    };
    return ring;
}

std::function<float(float)> lumpyOutline(uint32_t seed, float amount) {
    Noise n(seed);
    // Sampling the noise along a circle makes the outline meet itself after a full turn. Where the
    // noise is 0, an amount of 0.3 gives 0.85.
    auto raw = [n, amount](float angle) {
        float c = std::cos(angle), s = std::sin(angle);
        return 1.0f - amount + amount * (n.fbm(c * 1.1f, s * 1.1f, 0.37f, 3) * 0.9f + 0.5f);
    };
    // Scale so the widest lump touches radius 1: the rock then fills its sprite.
    float widest = 0.0f;
    // This scan runs once, when the outline is built; later calls cost one raw() and a division.
    for (int i = 0; i < 360; ++i) widest = std::max(widest, raw(static_cast<float>(i) * static_cast<float>(M_PI) / 180.0f));
    return [raw, widest](float angle) { return raw(angle) / widest; };
}

}  // namespace artgen::looks
