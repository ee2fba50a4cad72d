import SwiftUI

/// The haptic feedback a component may play.
public enum VelinHaptic: String, CaseIterable, Sendable {
    case selection
    case impact
    case success
    case warning
    case error

    var sensoryFeedback: SensoryFeedback {
        switch self {
        case .selection: .selection
        case .impact: .impact
        case .success: .success
        case .warning: .warning
        case .error: .error
        }
    }
}

public extension View {
    /// Plays `haptic` each time `trigger` changes, unless `isEnabled` is false.
    func velinHaptic<Trigger: Equatable>(_ haptic: VelinHaptic, isEnabled: Bool = true,
                                         trigger: Trigger) -> some View {
        sensoryFeedback(trigger: trigger) { _, _ in
            isEnabled ? haptic.sensoryFeedback : nil
        }
    }
}
