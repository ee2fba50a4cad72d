import SwiftUI

/// Settings that replace the system's reduce-transparency and reduce-motion
/// settings for previews and tests; `nil` follows the system.
public struct VelinAccessibilityOverrides: Equatable, Sendable {
    public var reduceTransparency: Bool?
    public var reduceMotion: Bool?

    public init(reduceTransparency: Bool? = nil, reduceMotion: Bool? = nil) {
        self.reduceTransparency = reduceTransparency
        self.reduceMotion = reduceMotion
    }

    public static let none = VelinAccessibilityOverrides()
}

private struct VelinAccessibilityOverridesKey: EnvironmentKey {
    static let defaultValue = VelinAccessibilityOverrides.none
}

public extension EnvironmentValues {
    var velinAccessibilityOverrides: VelinAccessibilityOverrides {
        get { self[VelinAccessibilityOverridesKey.self] }
        set { self[VelinAccessibilityOverridesKey.self] = newValue }
    }
}

/// The accessibility settings a component honours: the overrides where set,
/// the system settings otherwise.
@propertyWrapper
public struct VelinAccessibility: DynamicProperty {
    public struct Values: Equatable {
        public var reduceTransparency: Bool
        public var reduceMotion: Bool
    }

    @Environment(\.accessibilityReduceTransparency) private var systemReduceTransparency
    @Environment(\.accessibilityReduceMotion) private var systemReduceMotion
    @Environment(\.velinAccessibilityOverrides) private var overrides

    public init() {}

    public var wrappedValue: Values {
        Values(reduceTransparency: overrides.reduceTransparency ?? systemReduceTransparency,
               reduceMotion: overrides.reduceMotion ?? systemReduceMotion)
    }
}

public extension View {
    /// Shows the view as it looks with the settings on or off, without
    /// changing the system settings.
    func velinSimulatedAccessibility(reduceTransparency: Bool? = nil, reduceMotion: Bool? = nil) -> some View {
        environment(\.velinAccessibilityOverrides,
                    VelinAccessibilityOverrides(reduceTransparency: reduceTransparency, reduceMotion: reduceMotion))
    }
}
