// The texts that a failed output leaves in LastError, in UTF-8. Hosts show and compare them.
#pragma once

namespace qkcom::error_text {

// Of the output sequences.
inline constexpr char kBadPowerFactor[] = "功率因数无效";            // invalid power factor
inline constexpr char kPreparationFailed[] = "信号源预置数据异常:";  // followed by the reason
inline constexpr char kOutputFailed[] = "信号源输出失败";            // the source did not take its data
inline constexpr char kTestStopped[] = "实验停止";
inline constexpr char kRangeNotSet[] = "档位设置失败";
inline constexpr char kRangeNotReached[] = "检查设置失败";

// Of the output routine around them.
inline constexpr char kPortNotOpened[] = "打开串口失败";
inline constexpr char kNoSecondMeter[] = "副标准表参数未初始化";
inline constexpr char kInterrupted[] = "中断执行";
inline constexpr char kHarmonicsFailed[] = "谐波输出失败";
inline constexpr char kDynamicLoadFailed[] = "设置负载电流快速改变参数失败";
inline constexpr char kSequenceFailed[] = "调整源和档位失败";

// Of the correction.
inline constexpr char kMeterDead[] = "标准表无法通讯";
inline constexpr char kOffTarget[] = "标准表监视数据异常";
inline constexpr char kCoilOffTarget[] = "RC标准表监视数据异常";
inline constexpr char kNeverStable[] = "电压电流输出长时间稳定度不达标";
inline constexpr char kAlarmUnreadableAfterRise[] = "谐波输出后报警失败";
inline constexpr char kThreeWireNotRestored[] = "恢复三相三线量程失败";
inline constexpr char kReviseException[] = "修正异常:";  // followed by the exception's message

// A source alarm, followed by its flags. The colons do differ.
inline constexpr char kAlarm[] = "信号源电压电流报警：";
inline constexpr char kCoilAlarm[] = "信号源电压电流报警";
inline constexpr char kAlarmAfterRise[] = "谐波输出后信号源报警:";
inline constexpr char kSecondEditionAlarm[] = "信号源报警:";

}  // namespace qkcom::error_text
