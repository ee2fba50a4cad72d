import SwiftUI

/// The spacing scale shared by every Velin component, in points.
public struct VelinSpacing: Equatable, Sendable {
    public var xxs: CGFloat
    public var xs: CGFloat
    public var sm: CGFloat
    public var md: CGFloat
    public var lg: CGFloat
    public var xl: CGFloat
    public var xxl: CGFloat

    public static let standard = VelinSpacing(xxs: 4, xs: 8, sm: 12, md: 16, lg: 24, xl: 32, xxl: 48)
}

/// Corner radii of the Velin components, in points.
public struct VelinRadii: Equatable, Sendable {
    public var small: CGFloat
    public var medium: CGFloat
    public var large: CGFloat
    public var extraLarge: CGFloat

    public static let standard = VelinRadii(small: 8, medium: 14, large: 22, extraLarge: 30)
}

private struct VelinSpacingKey: EnvironmentKey {
    static let defaultValue = VelinSpacing.standard
}

private struct VelinRadiiKey: EnvironmentKey {
    static let defaultValue = VelinRadii.standard
}

public extension EnvironmentValues {
    var velinSpacing: VelinSpacing {
        get { self[VelinSpacingKey.self] }
        set { self[VelinSpacingKey.self] = newValue }
    }

    var velinRadii: VelinRadii {
        get { self[VelinRadiiKey.self] }
        set { self[VelinRadiiKey.self] = newValue }
    }
}
