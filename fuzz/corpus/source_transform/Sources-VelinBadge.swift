import SwiftUI

/// A count, value or status marker. The status is spelled out for
/// VoiceOver, so that it never relies on colour alone.
public struct VelinBadge: View {
    public enum Status: Sendable {
        case info, success, warning, error

        var tint: Color {
            switch self {
            case .info: .blue
            case .success: .green
            case .warning: .orange
            case .error: .red
            }
        }

        var spokenName: LocalizedStringKey {
            switch self {
            case .info: "Information"
            case .success: "Success"
            case .warning: "Warning"
            case .error: "Error"
            }
        }
    }

    private let text: String
    private let status: Status

    @Environment(\.velinSpacing) private var spacing

    public init(_ text: String, status: Status = .info) {
        self.text = text
        self.status = status
    }

    /// A count badge; counts above 99 show as "99+".
    public init(count: Int, status: Status = .info) {
        self.init(count > 99 ? "99+" : String(count), status: status)
    }

    public var body: some View {
        Text(text)
            .font(.caption.weight(.semibold).monospacedDigit())
            .padding(.horizontal, spacing.xs)
            .padding(.vertical, spacing.xxs)
            .background(status.tint.opacity(0.18), in: Capsule())
            .overlay(Capsule().strokeBorder(status.tint, lineWidth: 1))
            .accessibilityElement(children: .ignore)
            .accessibilityLabel(Text(status.spokenName) + Text(", \(text)"))
    }
}
